# Turns the page help2man wrote into a Portuguese one: help2man's own headings, its manual's name and
# the month of the date are English whatever the program prints, and the pt_BR locale its
# translations need is seldom generated on a build machine. The page is marked UTF-8 so that man
# shows the accents of the program's texts under any locale.
# Usage: cmake -DPAGE=file.1 -P portuguese_man_page.cmake
file(READ "${PAGE}" page)
set(headings
  "NAME|NOME" "SYNOPSIS|SINOPSE" "DESCRIPTION|DESCRIÇÃO" "OPTIONS|OPÇÕES" "AUTHOR|AUTOR"
  "\"REPORTING BUGS\"|\"RELATANDO PROBLEMAS\"" "COPYRIGHT|\"DIREITOS AUTORAIS\"" "\"SEE ALSO\"|\"VEJA TAMBÉM\""
  "EXAMPLES|EXEMPLOS" "ENVIRONMENT|AMBIENTE" "FILES|ARQUIVOS")
foreach(pair IN LISTS headings)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 english)
  list(GET pair 1 portuguese)
  string(REGEX REPLACE "\n\\.SH ${english}\n" "\n.SH ${portuguese}\n" page "${page}")
endforeach()
string(REPLACE "\"User Commands\"" "\"Comandos do usuário\"" page "${page}")
set(months January:janeiro February:fevereiro March:março April:abril May:maio June:junho July:julho
           August:agosto September:setembro October:outubro November:novembro December:dezembro)
foreach(pair IN LISTS months)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 english)
  list(GET pair 1 portuguese)
  string(REGEX REPLACE "(\n\\.TH [^\n]*)\"${english} ([0-9]+)\"" "\\1\"${portuguese} de \\2\"" page "${page}")
endforeach()
file(WRITE "${PAGE}" "'\\\" -*- coding: UTF-8 -*-\n${page}")
