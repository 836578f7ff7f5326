# Runs the layering check on ROOT. With EXPECT empty the check must pass; otherwise it must fail and
# name EXPECT among its violations.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -P ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the check failed on a clean tree:\n${err}")
  endif()
  return()
endif()
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed; expected it to report: ${EXPECT}")
endif()
string(FIND "${err}" "${EXPECT}" at)
if(at LESS 0)
  message(FATAL_ERROR "the check failed without reporting: ${EXPECT}\n${err}")
endif()
