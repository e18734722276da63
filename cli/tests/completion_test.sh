#!/usr/bin/env bash
# kestrel's bash completion, as the build made it from kestrel's own option lists: commands,
# each command's options and nothing else, and the states' letters after --uf.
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
check "kestrel " "enviar lote resultado config-uf consulta-guias guia-pdf guias-da-nfe certificados diagnosticar validar esquemas"
check "kestrel conf" "config-uf"
check "kestrel lote x.xml --uf b" "BA"
check "kestrel lote x.xml --forma " "texto arquivo"
check "kestrel diagnosticar --" "--help --ambiente --certificado --pin-stdin"
check "kestrel certificados " "listar importar remover criar-teste"
check "kestrel certificados criar-teste --c" "--cnpj"
check "kestrel certificados importar a.pfx --senha-" "--senha-arquivo --senha-stdin"
check "kestrel consulta-guias " "enviar resultado"
check "kestrel esquemas " "instalar listar"
check "kestrel enviar lote.xml --ag" "--aguardar"
check "kestrel enviar --uf 29 lote.xml --ag" "--aguardar"
check "kestrel lote x.xml --gu" ""
check "kestrel config-uf x.xml --gu" "--guardar"
check "kestrel consulta-guias enviar x.xml --for" "--forma"
check "kestrel guia-pdf r.xml --" "--help --saida"
check "kestrel --biblioteca /nada lote --am" "--ambiente"
echo "complemento do bash: ok"
