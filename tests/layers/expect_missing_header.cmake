# SPDX-License-Identifier: MIT
# Builds TARGET in BUILD_DIR and expects the build to fail because the header MISSING
# cannot be found: cmake -DBUILD_DIR=... -DTARGET=... -DMISSING=... -P this file.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(status EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: ${MISSING} was found where it must not be")
endif()
string(FIND "${log}" "${MISSING}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TARGET} failed to build, but not for want of ${MISSING}:\n${log}")
endif()
message(STATUS "${TARGET} fails to compile: ${MISSING} is out of its reach")
