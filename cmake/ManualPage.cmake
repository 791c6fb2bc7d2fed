# Writes the manual page of a program from its own --help and --version (see
# help-to-man.awk) followed by a hand-written tail, as OUTPUT and as
# OUTPUT.gz, the form that is installed.
#   cmake -DPROGRAM=path -DTAIL=file -DOUTPUT=file.1 -P ManualPage.cmake
execute_process(COMMAND ${PROGRAM} --version
  OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR version STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --version failed: ${status}")
endif()
execute_process(COMMAND ${PROGRAM} --help
  COMMAND awk -v "version=${version}" -f ${CMAKE_CURRENT_LIST_DIR}/help-to-man.awk
  OUTPUT_VARIABLE page RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0" OR page STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help made no manual page: ${statuses}")
endif()
file(READ ${TAIL} tail)
file(WRITE ${OUTPUT} "${page}${tail}")
# -n: no name or time stamp inside, so the same page gives the same bytes.
execute_process(COMMAND gzip -9 -n -c ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${status}")
endif()
