# Each library sees only its own headers and those of the libraries it links,
# so that an include against the layering fails to build. Sources include
# "folder/file.h" from the source root; a library's include folder in the
# build tree holds only a link to its own source folder (or to the headers
# it names), never the whole tree.
#
#   qel_expose_headers(target folder)               the whole folder
#   qel_expose_headers(target folder TOP_LEVEL)     the folder's own headers,
#                                                   not its sub-folders'
#   qel_expose_headers(target folder HEADERS a.h)   only the headers named
function(qel_expose_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TOP_LEVEL" "" "HEADERS")
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(source ${PROJECT_SOURCE_DIR}/${folder})
  file(REMOVE_RECURSE ${root})
  if(arg_TOP_LEVEL)
    file(GLOB arg_HEADERS CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
  endif()
  if(arg_TOP_LEVEL OR arg_HEADERS)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS arg_HEADERS)
      file(CREATE_LINK ${source}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")  # headers only, no sources of its own
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Fails the configure when a target puts the whole source tree on its users'
# include path, which would let any file include any other.
function(qel_check_header_exposure)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY")
        continue()
      endif()
      foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(dirs ${target} ${property})
        if(dirs AND PROJECT_SOURCE_DIR IN_LIST dirs)
          message(FATAL_ERROR "${target} puts the whole source tree on the include path; "
                              "use qel_expose_headers (cmake/QelHeaders.cmake)")
        endif()
      endforeach()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
endfunction()
