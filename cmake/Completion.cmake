# Writes the bash completion of sveltra-cli from its template, with the
# options and the words of the lists that the program's own --help names:
# the options from its option lines, the words from its "Lists:" paragraph
# ("--keep takes pre, textarea ... or all;"). A word the program learns is
# offered without a change here.
#   cmake -DPROGRAM=path -DTEMPLATE=file.in -DOUTPUT=file -P Completion.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()

# "  -o, --output DIR  text": the leading names, before the first word that
# is neither an option nor an upper-case argument.
set(options "")
string(REPLACE "\n" ";" lines "${help}")
foreach(line IN LISTS lines)
  if(line MATCHES "^  -")
    string(STRIP "${line}" line)
    string(REGEX REPLACE " +" ";" words "${line}")
    foreach(word IN LISTS words)
      string(REGEX REPLACE ",$" "" word "${word}")
      if(word MATCHES "^--?[a-z][-a-z]*$")
        list(APPEND options "${word}")
      elseif(NOT word MATCHES "^[A-Z]+$")
        break()
      endif()
    endforeach()
  endif()
endforeach()
list(REMOVE_DUPLICATES options)
if(NOT options)
  message(FATAL_ERROR "no options found in the --help of ${PROGRAM}")
endif()
list(JOIN options " " OPTIONS)

string(FIND "${help}" "\nLists: " start)
if(start EQUAL -1)
  message(FATAL_ERROR "no \"Lists:\" paragraph in the --help of ${PROGRAM}")
endif()
string(SUBSTRING "${help}" ${start} -1 lists)
string(REPLACE "\n" " " lists "${lists}")
foreach(pair "actions;ACTION_WORDS" "keep;KEEP_WORDS" "savings;SAVING_WORDS" "line-ends;LINE_END_WORDS")
  list(GET pair 0 option)
  list(GET pair 1 variable)
  if(NOT lists MATCHES "--${option} takes ([^;.]+)")
    message(FATAL_ERROR "the --help of ${PROGRAM} names no words of --${option}")
  endif()
  string(REGEX REPLACE "(, | or )" " " words "${CMAKE_MATCH_1}")
  string(STRIP "${words}" ${variable})
endforeach()

configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
