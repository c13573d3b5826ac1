# bash completion for quarvo-list                          -*- shell-script -*-

_quarvo_list()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    # "--opt=val" arrives as three words: --opt, =, val.
    if [[ $cur == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD-1]}
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    local values=
    case $prev in
        --depth) values='shallow recursive' ;;
        --item-type) values='all filesOnly foldersOnly' ;;
        --path-mode) values='nameOnly fullPath' ;;
        --extension-mode) values='withExt withoutExt' ;;
        --visibility) values='visibleOnly all hiddenOnly' ;;
        --sort) values='foldersFirst alphabetical size date' ;;
        --lang) values='EN RU' ;;
        --format) values='txt csv tree json markdown html' ;;
        --exclude | --search | --max-depth)
            COMPREPLY=()
            return
            ;;
        --output)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
    esac
    if [[ -n $values ]]; then
        COMPREPLY=($(compgen -W "$values" -- "$cur"))
        return
    fi

    # After "--" everything is the folder.
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            return
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--depth --max-depth --item-type --path-mode --extension-mode
            --visibility --sort --lang --format --totals --tree --enable-builtin --exclude --search
            --gitignore --output --help --version' -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$cur"))
} &&
    complete -F _quarvo_list quarvo-list

# ex: filetype=sh
