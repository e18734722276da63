# bash completion for kestrel (installed as share/bash-completion/completions/kestrel).
# The build puts the table of kestrel's commands and options above this line.

# The words of one entry of the table: _kestrel_words options "certificados importar".
_kestrel_words() {
    local name="_kestrel_$1_${2// /_}"
    name=${name//-/_}
    echo "${!name-}"
}

_kestrel() {
    local cur prev words cword
    _init_completion || return

    # The command and, for commands that have them, its subcommand: the first words that are neither
    # options nor option values.
    local path="" i subcommands=""
    for ((i = 1; i < cword; i++)); do
        if [[ " $_kestrel_options_with_value " == *" ${words[i]} "* ]]; then
            ((i++))
            continue
        fi
        case ${words[i]} in
            -*) ;;
            *)
                if [[ -z $path ]]; then
                    path=${words[i]}
                    subcommands=$(_kestrel_words subcommands "$path")
                elif [[ -n $subcommands && $path != *" "* && " $subcommands " == *" ${words[i]} "* ]]; then
                    path="$path ${words[i]}"
                fi ;;
        esac
    done

    case $prev in
        --biblioteca | --saida | --senha-arquivo)
            _filedir
            return ;;
        --uf)
            COMPREPLY=($(compgen -W "AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO" -- "${cur^^}"))
            return ;;
        --ambiente)
            COMPREPLY=($(compgen -W "1 2" -- "$cur"))
            return ;;
        --forma)
            COMPREPLY=($(compgen -W "texto arquivo" -- "$cur"))
            return ;;
        --versao-dados | --certificado)
            return ;;
    esac

    if [[ -z $path ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$(_kestrel_words options "")" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$_kestrel_commands" -- "$cur"))
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_kestrel_words options "$path")" -- "$cur"))
        return
    fi
    if [[ -n $subcommands && $path != *" "* ]]; then
        COMPREPLY=($(compgen -W "$subcommands" -- "$cur"))
        return
    fi
    case $path in
        "certificados importar") _filedir '@(pfx|p12|PFX|P12)' ;;
        certificados* | esquemas*) _filedir -d ;;
        diagnosticar) ;;
        *) _filedir xml ;;
    esac
}
complete -F _kestrel kestrel
