# Runs url-inspect on lines/input.jsonl, without and with --site, and
# compares its output with the expected files. Usage: cmake -DTOOL=... -DDIR=... -P this file
function(check_run expected_file)
  execute_process(COMMAND ${TOOL} ${ARGN}
                  INPUT_FILE ${DIR}/lines/input.jsonl
                  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
  file(READ ${DIR}/lines/${expected_file} expected)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "" OR NOT actual STREQUAL expected)
    message(FATAL_ERROR "url-inspect ${ARGN}: status ${status}, stderr '${errors}'\n"
                        "expected:\n${expected}\nactual:\n${actual}")
  endif()
endfunction()

check_run(expected.jsonl)
check_run(expected_with_site.jsonl --site https://ludora.example/)

execute_process(COMMAND ${TOOL} --site ludora.example
                OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT errors STREQUAL "url-inspect: --site: missing-scheme-non-relative-URL\n")
  message(FATAL_ERROR "a bad --site value gave status ${status}, stderr '${errors}'")
endif()
