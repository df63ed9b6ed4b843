# Installed, every program lives in one folder of its own under libexec, as
# in the build's bin folder: that is the folder QEL's program search looks
# in, and the one the platform makes a drive when no drive maps it. QEL,
# QELCFG and ARCDIR are reached from bin through relative links, so the
# running program's folder (the link's target) still holds everything, and
# no DOS program lands in bin.
include(GNUInstallDirs)
# Installing, and cpack, take what the build made and build nothing: the
# install test runs cpack while other tests run.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(QEL_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/qel)

# qel_install_program(target [COMMAND name]): installs the program; with
# COMMAND, also a link named `name` in bin.
function(qel_install_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMMAND" "")
  install(TARGETS ${target} RUNTIME DESTINATION ${QEL_INSTALL_PROGRAM_DIR})
  if(arg_COMMAND)
    file(RELATIVE_PATH target_path /${CMAKE_INSTALL_BINDIR} /${QEL_INSTALL_PROGRAM_DIR}/${arg_COMMAND})
    set(link ${CMAKE_BINARY_DIR}/command-links/${arg_COMMAND})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/command-links)
    file(CREATE_LINK ${target_path} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
