#!/usr/bin/env bash
# Keeps the manual pages and the shell completions in step with the options
# the programs really have: every option that `--help` lists must be
# described in the manual page and completed (with its values) by the bash,
# zsh and fish completions of quarvo-list, and nothing may be documented or
# completed that `--help` no longer lists.
#
#   check_cli_docs.sh SOURCE_DIR QUARVO_LIST [QUARVO]
set -uo pipefail

src=$1
quarvo_list=$2
quarvo=${3:-}
man_dir=$src/data/man
completions=$src/data/completions
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Options as `--help` lists them, one per line: "LONG|SHORT|KIND|VALUES"
# where KIND is flag, values (a fixed set, VALUES separated by spaces) or arg.
# Option lines start with two spaces and a dash; the argument follows the
# name after one space or "=", the description after two or more spaces.
help_options() {
    local line re='^ +((-[A-Za-z0-9]), )?(--[A-Za-z0-9][A-Za-z0-9-]*)([= ]([^ ]+))?( {2,}|$)'
    while IFS= read -r line; do
        [[ $line =~ $re ]] || continue
        local short=${BASH_REMATCH[2]} long=${BASH_REMATCH[3]} argument=${BASH_REMATCH[5]}
        if [[ -z $argument ]]; then
            printf '%s|%s|flag|\n' "$long" "$short"
        elif [[ $argument =~ ^[A-Za-z0-9_.+-]+(\|[A-Za-z0-9_.+-]+)+$ ]]; then
            printf '%s|%s|values|%s\n' "$long" "$short" "${argument//|/ }"
        else
            printf '%s|%s|arg|\n' "$long" "$short"
        fi
    done
}

sorted_words() { tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u | tr '\n' ' '; }

# Words of $1 that are not in $2.
missing_words() { LC_ALL=C comm -23 <(tr ' ' '\n' <<<"$1" | sed '/^$/d') <(tr ' ' '\n' <<<"$2" | sed '/^$/d') | tr '\n' ' '; }

# Compares the options a completion offers after "--" with those --help lists.
compare_offered() {
    local shell=$1 file=$2 offered=$3 listed=$4 lacking extra
    lacking=$(missing_words "$listed" "$offered")
    extra=$(missing_words "$offered" "$listed")
    [[ -z $lacking ]] || fail "$shell does not complete ${lacking% } that --help lists: add them to $file"
    [[ -z $extra ]] || fail "$shell completes ${extra% } that --help does not list: remove them from $file"
}

# The OPTIONS section of a manual page in plain words: the tag line of each
# .TP entry, with fonts and escapes removed ("--depth shallow|recursive").
man_option_tags() {
    sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$1" |
        awk '/^\.TP/ { getline; print }' |
        sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\(ti/~/g' -e 's/^\.[BI]R\{0,1\} //'
}

check_man_page() {
    local page=$1 program=$2 options=$3
    local tags long short kind values
    tags=$(man_option_tags "$page")
    local hint="describe it in ${page#"$src"/} under OPTIONS as a .TP entry whose tag line reads"
    while IFS='|' read -r long short kind values; do
        local head=$long
        [[ -n $short ]] && head="$short, $long"
        local tag
        tag=$(grep -E -m1 -- "^${head}( |=|$)" <<<"$tags")
        if [[ -z $tag ]]; then
            fail "$program --help lists $head, but its manual page does not: $hint '$head ...'"
            continue
        fi
        local documented=${tag#"$head"}
        documented=${documented#[ =]}
        case $kind in
            values)
                if [[ $(sorted_words <<<"${documented//|/ }") != $(sorted_words <<<"$values") ]]; then
                    fail "$program --help gives $long the values '${values// /|}', the manual page '$documented': update ${page#"$src"/}"
                fi
                ;;
            arg)
                [[ -n $documented ]] || fail "$program --help gives $long an argument, the manual page does not: update ${page#"$src"/}"
                ;;
            flag)
                [[ -z $documented ]] || fail "$program --help lists $long without an argument, the manual page with '$documented': update ${page#"$src"/}"
                ;;
        esac
    done <<<"$options"
    # Entries for options that are gone.
    local tag
    while IFS= read -r tag; do
        [[ $tag == -* ]] || continue
        local name
        for name in $(grep -oE -- '--?[A-Za-z0-9][A-Za-z0-9-]*' <<<"${tag%% *}"); do
            grep -qxF -- "$name" <<<"$(cut -d'|' -f1,2 <<<"$options" | tr '|' '\n')" ||
                fail "${page#"$src"/} describes $name, which $program --help does not list: remove it or add the option"
        done
    done <<<"$tags"
    grep -q '^\.SH EXIT STATUS' "$page" || fail "${page#"$src"/} has no EXIT STATUS section"
    grep -q '^\.SH EXAMPLES' "$page" || fail "${page#"$src"/} has no EXAMPLES section"
}

# Runs the bash completion function for the words given; prints the candidates.
bash_complete() {
    bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _quarvo_list
        printf "%s\n" "${COMPREPLY[@]}"' _ "$completions/quarvo-list.bash" quarvo-list "$@"
}

check_bash() {
    local options=$1 long short kind values offered
    offered=$(bash_complete -- | sorted_words)
    local listed
    listed=$(cut -d'|' -f1 <<<"$options" | sorted_words)
    compare_offered bash data/completions/quarvo-list.bash "$offered" "$listed"
    while IFS='|' read -r long short kind values; do
        case $kind in
            values)
                local got got_eq
                got=$(bash_complete "$long" '' | sorted_words)
                got_eq=$(bash_complete "$long" = '' | sorted_words)
                [[ $got == "$(sorted_words <<<"$values")" && $got_eq == "$got" ]] ||
                    fail "bash completes '$got' (and '$got_eq' after '=') as values of $long, --help lists '$values': update data/completions/quarvo-list.bash"
                ;;
            arg)
                [[ $(bash_complete "$long" -) == *--* ]] &&
                    fail "bash offers options as the argument of $long: add $long to the options that take a value in data/completions/quarvo-list.bash"
                ;;
            flag)
                [[ $(bash_complete "$long" -) == *--* ]] ||
                    fail "bash treats $long as taking a value: update data/completions/quarvo-list.bash"
                ;;
        esac
    done <<<"$options"
}

check_fish() {
    local options=$1 long short kind values
    local file=$completions/quarvo-list.fish
    fish_run() { fish --no-config -c "source '$file'; $1" 2>&1; }
    local offered listed
    offered=$(fish_run "complete -C 'quarvo-list --'" | cut -f1 | sorted_words)
    listed=$(cut -d'|' -f1 <<<"$options" | sorted_words)
    compare_offered fish data/completions/quarvo-list.fish "$offered" "$listed"
    local fishlines
    fishlines=$(fish_run "complete -c quarvo-list")
    while IFS='|' read -r long short kind values; do
        local fishline
        fishline=$(grep -E -- "-l ${long#--}( |$)" <<<"$fishlines")
        if [[ -n $short ]] && ! grep -qE -- "-s ${short#-}( |$)" <<<"$fishlines"; then
            fail "fish does not complete $short: update data/completions/quarvo-list.fish"
        fi
        case $kind in
            values)
                local got
                got=$(fish_run "complete -C 'quarvo-list $long '" | cut -f1 | sorted_words)
                [[ $got == "$(sorted_words <<<"$values")" ]] ||
                    fail "fish completes '$got' as values of $long, --help lists '$values': update data/completions/quarvo-list.fish"
                ;;
            arg)
                grep -qE -- '--(exclusive|require-parameter)' <<<"$fishline" ||
                    fail "fish does not know that $long takes a value: give it -x or -r in data/completions/quarvo-list.fish"
                ;;
            flag)
                [[ -n $fishline ]] && grep -qE -- '--(exclusive|require-parameter)' <<<"$fishline" &&
                    fail "fish treats $long as taking a value: update data/completions/quarvo-list.fish"
                ;;
        esac
    done <<<"$options"
}

check_zsh() {
    local options=$1 long short kind values
    local file=$completions/_quarvo-list
    zsh -n "$file" || fail "data/completions/_quarvo-list is not valid zsh"
    while IFS='|' read -r long short kind values; do
        # One _arguments entry per line: '(excl)--name=[description]:message:(values)',
        # or with a short option '(excl)'{-n+,--name=}'[description]:message:(values)'
        local zshline
        zshline=$(grep -E -m1 -- "(^|[}'),*{])${long}(=?\[|'|=?\})" "$file")
        if [[ -z $zshline ]]; then
            fail "zsh does not complete $long: add it to data/completions/_quarvo-list"
            continue
        fi
        if [[ -n $short ]] && ! grep -qE -- "[{,]${short}\+?[,}]|'${short}\[" <<<"$zshline"; then
            fail "zsh does not complete $short with $long: update data/completions/_quarvo-list"
        fi
        local after=${zshline#*"$long"}
        after=${after#*]}
        case $kind in
            values)
                local got=
                [[ $zshline =~ :\(([^\)]*)\)\'[[:space:]]*\\?$ ]] && got=${BASH_REMATCH[1]}
                [[ $(sorted_words <<<"$got") == "$(sorted_words <<<"$values")" ]] ||
                    fail "zsh completes '$got' as values of $long, --help lists '$values': update data/completions/_quarvo-list"
                ;;
            arg)
                [[ $after == :* ]] || fail "zsh does not know that $long takes a value: update data/completions/_quarvo-list"
                ;;
            flag)
                [[ $after == :* ]] && fail "zsh treats $long as taking a value: update data/completions/_quarvo-list"
                ;;
        esac
    done <<<"$options"
    local name
    for name in $(grep -oE -- "--[A-Za-z0-9][A-Za-z0-9-]*" "$file" | sort -u); do
        grep -qxF -- "$name" <<<"$(cut -d'|' -f1 <<<"$options")" ||
            fail "data/completions/_quarvo-list completes $name, which quarvo-list --help does not list: remove it"
    done
}

list_options=$(help_options < <("$quarvo_list" --help))
if [[ -z $list_options ]]; then
    fail "no options found in 'quarvo-list --help': the check reads lines like '  --name VALUE   description'"
else
    check_man_page "$man_dir/quarvo-list.1" quarvo-list "$list_options"
    check_bash "$list_options"
    if command -v fish >/dev/null; then check_fish "$list_options"; else echo "fish not installed: fish completion not checked"; fi
    if command -v zsh >/dev/null; then check_zsh "$list_options"; else echo "zsh not installed: zsh completion not checked"; fi
fi

if [[ -n $quarvo ]]; then
    quarvo_options=$(help_options < <(QT_QPA_PLATFORM=offscreen "$quarvo" --help))
    check_man_page "$man_dir/quarvo.1" quarvo "$quarvo_options"
fi

if ((failures > 0)); then
    echo "$failures problem(s). A new or changed option needs its entry in data/man/*.1 and in" \
        "the three completions under data/completions/ (bash, zsh, fish)." >&2
    exit 1
fi
echo "manual pages and completions match --help"
