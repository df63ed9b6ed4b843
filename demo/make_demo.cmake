# Sets the demo machine up: cmake -DMACHINE=folder -DSOURCE=demo -DPKZIP=PKZIP.EXE -P make_demo.cmake
foreach(folder DEMO ARCHIVE BACKUP TEMP)
  file(MAKE_DIRECTORY ${MACHINE}/${folder})
endforeach()
configure_file(${SOURCE}/QEL.INI ${MACHINE}/QEL.INI COPYONLY)

# The product is packed the way a first run packs it: moved from the product
# directory into a new archive.
file(REMOVE ${MACHINE}/ARCHIVE/DEMO.ZIP)
file(REMOVE_RECURSE ${MACHINE}/DEMO)
file(COPY ${SOURCE}/product/ DESTINATION ${MACHINE}/DEMO)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QELDRIVES=C=${MACHINE} ${PKZIP} -m -p -r C:\\ARCHIVE\\DEMO.ZIP *.*
  WORKING_DIRECTORY ${MACHINE}/DEMO
  OUTPUT_QUIET
  RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "PKZIP.EXE could not pack the demo product (${packed})")
endif()
file(REMOVE_RECURSE ${MACHINE}/DEMO)
file(MAKE_DIRECTORY ${MACHINE}/DEMO)
