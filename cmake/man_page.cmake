# Writes OUT, the manual page, as the built program PROGRAM prints it, and
# OUT.gz, the page compressed for man (gzip -n: no name or time stamp, so
# one page gives one file).
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${PROGRAM} --man OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${PROGRAM} --man failed: ${failed}")
endif()
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT}.gz)
  message(FATAL_ERROR "gzip ${OUT} failed: ${failed}")
endif()
