# Runs pelmaro-pages on a book and compares what it prints with a committed page dump, byte
# for byte. Script mode:
#   cmake -DTOOL=<pelmaro-pages> -DBOOK=<book> -DEXPECTED=<dump> -DOUT=<output file>
#         -DARGS=<arguments, ;-separated> -P CheckPageDump.cmake
# The pages are laid out with the system font file alone (--isolated-fonts), so the dump does
# not depend on the other fonts of the machine.
foreach(var TOOL BOOK EXPECTED OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckPageDump: ${var} is not set")
  endif()
endforeach()
get_filename_component(_out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_out_dir}")
execute_process(COMMAND "${TOOL}" "${BOOK}" ${ARGS} --isolated-fonts
                OUTPUT_FILE "${OUT}" ERROR_VARIABLE _errors RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "pelmaro-pages ${BOOK} ${ARGS} failed (${_status}): ${_errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED}" "${OUT}" RESULT_VARIABLE _differs)
if(_differs)
  execute_process(COMMAND diff -u "${EXPECTED}" "${OUT}" OUTPUT_VARIABLE _diff ERROR_QUIET)
  string(SUBSTRING "${_diff}" 0 4000 _diff)
  message(FATAL_ERROR "The pages of ${BOOK} (${ARGS}) differ from ${EXPECTED}; the new ones are in "
                      "${OUT}. When the change is meant, regenerate the dumps with "
                      "scripts/update-page-dumps.\n${_diff}")
endif()
