# bash completion for brambleworx                              -*- shell-script -*-

_brambleworx()
{
    # The window's options, then the check's: a new option is a word in one list.
    local window_options='--help -h --version -v --search-box --check'
    local check_options='--sites --csv'
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}

    case $prev in
        --check)
            return ;; # a title: nothing to offer
        --sites)
            mapfile -t COMPREPLY < <(compgen -W 'checked all mine' -- "$cur")
            return ;;
        --csv)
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
    done
    mapfile -t COMPREPLY < <(compgen -W "$window_options true" -- "$cur")
}
complete -F _brambleworx brambleworx
