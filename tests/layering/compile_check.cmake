# Compiles one source, with the include folders a target's own sources get,
# and passes when the outcome is the one expected: the build's guards are
# tested by what they refuse.
#
#   cmake -DCOMPILER=c++ -DINCLUDES="a|b" [-DSOURCE=file | -DHEADER=dir/x.h]
#         [-DDEFINES="A|B"] -DEXPECT=pass|fail [-DREASON=regex] -P compile_check.cmake
#
# HEADER makes a source that includes only that header, and is preprocessed;
# SOURCE is checked for syntax. A failure passes only when the compiler's
# message matches REASON.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" defines "${DEFINES}")
set(arguments -std=c++20)
foreach(folder IN LISTS includes)
  list(APPEND arguments -I${folder})
endforeach()
foreach(define IN LISTS defines)
  list(APPEND arguments -D${define})
endforeach()
if(HEADER)
  # WORK is the case's own: two cases on one header run side by side.
  file(MAKE_DIRECTORY ${WORK})
  string(MAKE_C_IDENTIFIER "${HEADER}" name)
  set(SOURCE ${WORK}/${name}.cpp)
  file(WRITE ${SOURCE} "#include \"${HEADER}\"\n")
  list(APPEND arguments -E -o /dev/null)
else()
  list(APPEND arguments -fsyntax-only)
endif()
execute_process(COMMAND ${COMPILER} ${arguments} ${SOURCE} RESULT_VARIABLE status
                OUTPUT_QUIET ERROR_VARIABLE messages)
if(EXPECT STREQUAL "pass" AND NOT status EQUAL 0)
  message(FATAL_ERROR "expected ${SOURCE} to compile:\n${messages}")
elseif(EXPECT STREQUAL "fail")
  if(status EQUAL 0)
    message(FATAL_ERROR "expected ${SOURCE} not to compile")
  elseif(REASON AND NOT messages MATCHES "${REASON}")
    message(FATAL_ERROR "${SOURCE} failed, but not for the reason expected (${REASON}):\n${messages}")
  endif()
endif()
