# bash completion for kestrel (installed as share/bash-completion/completions/kestrel).
_kestrel() {
    local cur prev words cword
    _init_completion || return

    local commands="lote resultado config-uf certificados diagnosticar validar esquemas enviar guia-pdf consulta-guias"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --biblioteca) ((i++)) ;;
            -*) ;;
            *) command=${words[i]}; break ;;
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

    case $command in
        "")
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--biblioteca --help --version" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            fi ;;
        lote | resultado | config-uf | consulta-guias)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--uf --ambiente --versao-dados --saida --forma --completo
                    --ignorar-certificado-invalido --certificado --xml --validar --guardar --help" -- "$cur"))
            elif [[ $command == consulta-guias && ${words[cword - 1]} == consulta-guias ]]; then
                COMPREPLY=($(compgen -W "enviar resultado" -- "$cur"))
            else
                _filedir xml
            fi ;;
        enviar)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--uf --ambiente --certificado --versao-dados --aguardar --reenviar
                    --tentativas --intervalo --tempo-maximo --help" -- "$cur"))
            else
                _filedir xml
            fi ;;
        validar)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--esquemas --config-uf --config-uf-guardada --ambiente --help" -- "$cur"))
            else
                _filedir xml
            fi ;;
        guia-pdf)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--saida --help" -- "$cur"))
            else
                _filedir xml
            fi ;;
        esquemas)
            if [[ ${words[cword - 1]} == esquemas ]]; then
                COMPREPLY=($(compgen -W "instalar listar" -- "$cur"))
            elif [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--versao --help" -- "$cur"))
            else
                _filedir -d
            fi ;;
        diagnosticar)
            COMPREPLY=($(compgen -W "--ambiente --certificado --help" -- "$cur")) ;;
        certificados)
            local sub="" j
            for ((j = i + 1; j < cword; j++)); do
                [[ ${words[j]} != -* ]] && sub=${words[j]} && break
            done
            if [[ -z $sub ]]; then
                COMPREPLY=($(compgen -W "importar listar remover criar-teste" -- "$cur"))
            elif [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--senha-arquivo --senha-stdin --help" -- "$cur"))
            elif [[ $sub == importar ]]; then
                _filedir '@(pfx|p12|PFX|P12)'
            else
                _filedir -d
            fi ;;
    esac
}
complete -F _kestrel kestrel
