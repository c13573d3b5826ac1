# bash completion for quarvo-list                          -*- shell-script -*-

# Folders that begin with what is typed. bash-completion's own helper
# dequotes the word ("My\ Fo", "'My Fo"); without it, the backslashes and
# an opening quote are taken off here. One candidate per line, so that names
# with spaces stay whole; -o filenames quotes them back on the command line.
_quarvo_list_folders()
{
    compopt -o filenames 2>/dev/null
    if declare -F _filedir >/dev/null; then
        _filedir -d
        return
    fi
    local word=$1 plain= i
    case $word in
        \'*) plain=${word#\'} ;;
        \"*) plain=${word#\"} ;;
        *)
            for ((i = 0; i < ${#word}; i++)); do
                if [[ ${word:i:1} == \\ ]]; then
                    ((i++))
                fi
                plain+=${word:i:1}
            done
            ;;
    esac
    local IFS=$'\n'
    COMPREPLY=($(compgen -d -- "$plain"))
}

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
        -t | --type) values='f d' ;;
        --path-mode) values='nameOnly fullPath relativePath' ;;
        --extension-mode) values='withExt withoutExt' ;;
        --visibility) values='visibleOnly all hiddenOnly' ;;
        --sort) values='foldersFirst alphabetical size date' ;;
        --lang) values='EN RU' ;;
        --format) values='txt csv tree json markdown html pdf' ;;
        --page-size) values='A4 Letter Legal A3 A5' ;;
        --color) values='auto always never' ;;
        -E | --exclude | --search | -L | --max-depth)
            COMPREPLY=()
            return
            ;;
        -o | --output | --compare)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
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
            _quarvo_list_folders "$cur"
            return
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--depth --recursive --max-depth --item-type --type --path-mode
            --extension-mode --visibility --all --sort --lang --format --totals --tree --enable-builtin
            --exclude --search --gitignore --output --page-size --landscape --print0 --color --compare
            --compare-all --help --version' -- "$cur"))
        return
    fi
    _quarvo_list_folders "$cur"
} &&
    complete -F _quarvo_list quarvo-list

# ex: filetype=sh
