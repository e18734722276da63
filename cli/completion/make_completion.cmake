# Writes kestrel's bash completion: the completion's first comment line, the table of commands and
# options that kestrel prints, then the rest of the completion's logic (kestrel.bash), which reads its
# words from that table.
# Usage: cmake -DKESTREL=kestrel -DSCRIPT=kestrel.bash -DOUTPUT=file -P make_completion.cmake
execute_process(COMMAND "${KESTREL}" --tabela-do-complemento
  OUTPUT_VARIABLE table RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kestrel --tabela-do-complemento falhou (${result})")
endif()
file(READ "${SCRIPT}" script)
string(FIND "${script}" "\n" firstLineEnd)
math(EXPR restStart "${firstLineEnd} + 1")
string(SUBSTRING "${script}" 0 ${restStart} firstLine)
string(SUBSTRING "${script}" ${restStart} -1 rest)
file(WRITE "${OUTPUT}" "${firstLine}${table}${rest}")
