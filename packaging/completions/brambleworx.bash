# bash completion for brambleworx                              -*- shell-script -*-

_brambleworx()
{
    # The window's options, then the check's, the self-check's and the import's: a new option is a word in one list.
    local window_options='--help -h --version -v --search-box --check --self-check --import-csv'
    local check_options='--sites --csv --format --report --title --titles --parallel --changes --shard --verbose --quiet'
    local self_check_options='--sites --csv --format --report --shard --verbose --quiet'
    local import_options='--force --verbose --quiet'
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}

    case $prev in
        --check|--title)
            return ;; # a title: nothing to offer
        --parallel)
            mapfile -t COMPREPLY < <(compgen -W '1 2 4 8 16' -- "$cur")
            return ;;
        --sites)
            mapfile -t COMPREPLY < <(compgen -W 'checked all mine' -- "$cur")
            return ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'csv json' -- "$cur")
            return ;;
        --shard)
            return ;; # K/N: nothing to offer
        --csv|--report|--titles)
            compopt -o filenames
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
    esac

    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD - 1}"; do
        if [[ $word == --check || $word == --check=* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$check_options" -- "$cur")
            return
        fi
        if [[ $word == --import-csv || $word == --import-csv=* ]]; then
            compopt -o filenames
            mapfile -t COMPREPLY < <(compgen -W "$import_options" -- "$cur"; compgen -f -- "$cur")
            return
        fi
        if [[ $word == --self-check ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$self_check_options" -- "$cur")
            return
        fi
    done
    mapfile -t COMPREPLY < <(compgen -W "$window_options true" -- "$cur")
}
complete -F _brambleworx brambleworx
