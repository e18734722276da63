#!/usr/bin/env bash
# kestrel's bash completion: commands, options, and the states' letters after --uf.
# Argument: the completion script.
set -euo pipefail
[ -f /usr/share/bash-completion/bash_completion ] || { echo "bash-completion não instalado: ignorado"; exit 0; }
source /usr/share/bash-completion/bash_completion
source "$1"
complete_line() {
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$1"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _kestrel
    echo "${COMPREPLY[*]}"
}
check() {
    local got
    got=$(complete_line "$1")
    [ "$got" = "$2" ] || { echo "FALHOU: '$1' completou '$got', esperado '$2'" >&2; exit 1; }
}
check "kestrel " "lote resultado config-uf certificados diagnosticar validar esquemas enviar guia-pdf consulta-guias"
check "kestrel conf" "config-uf"
check "kestrel lote x.xml --uf b" "BA"
check "kestrel lote x.xml --forma " "texto arquivo"
check "kestrel diagnosticar --" "--ambiente --certificado --help"
check "kestrel certificados " "importar listar remover criar-teste"
check "kestrel consulta-guias " "enviar resultado"
check "kestrel esquemas " "instalar listar"
check "kestrel enviar lote.xml --ag" "--aguardar"
check "kestrel guia-pdf r.xml --" "--saida --help"
check "kestrel --biblioteca /nada lote --am" "--ambiente"
echo "complemento do bash: ok"
