# Writes OUT, the manual page, as the built program PROGRAM prints it.
execute_process(COMMAND ${PROGRAM} --man OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${PROGRAM} --man failed: ${failed}")
endif()
