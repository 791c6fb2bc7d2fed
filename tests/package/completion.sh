#!/usr/bin/env bash
# Asks the bash completion of sveltra-cli for words as bash does when the
# user presses Tab, and checks them against the program: the words after
# --keep, --actions and --line-ends are exactly the ones its --help lists
# (its "Lists:" paragraph), each of them is taken, and every option of its
# --help is offered.
#   completion.sh COMPLETION_FILE PROGRAM
set -euo pipefail

completion="$1"
program="$2"
# shellcheck source=/dev/null
source "$completion"

failed=0
fail() { echo "completion: $*" >&2; failed=1; }

# The completions offered for the last of the given words, sorted, one line.
offered() {
    COMP_WORDS=(sveltra-cli "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _sveltra_cli
    if [ ${#COMPREPLY[@]} -gt 0 ]; then printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ' -; fi
}

# The words --help says OPTION takes ("--keep takes pre, textarea ... or
# all;"), sorted, on one line.
help_words() {
    "$program" --help | sed -n '/^Lists: /,$p' | tr '\n' ' ' |
        grep -oE -- "--$1 takes [^;.]*" | sed -e "s/^--$1 takes //" -e 's/,/ /g' -e 's/ or / /' |
        tr -s ' ' '\n' | grep . | sort | paste -sd' ' -
}
# The words of a list that start with a prefix.
starting() {  # prefix word...
    local prefix="$1" w out=()
    shift
    for w in "$@"; do [[ $w == "$prefix"* ]] && out+=("$w"); done
    echo "${out[*]}"
}

keep_words="$(help_words keep)"
action_words="$(help_words actions)"
saving_words="$(help_words savings)"
line_end_words="$(help_words line-ends)"
for words in keep_words action_words saving_words line_end_words; do
    [ -n "${!words}" ] || fail "--help lists no $words"
done
[[ " $keep_words " == *" spacing "* && " $action_words " == *" all "* ]] \
    || fail "--help's lists lack words the program takes: '$keep_words', '$action_words'"

# what | expected | the words of the command line after sveltra-cli
while IFS='|' read -r what expected line; do
    eval "words=($line)"
    got="$(offered "${words[@]}")"
    [ "$got" = "$expected" ] || fail "$what: offered '$got', expected '$expected'"
done <<EOT
keep, nothing typed|$keep_words|--keep ''
keep, a prefix|$(starting s $keep_words)|--keep s
keep after =|$keep_words|--keep = ''
keep after =, a prefix|textarea|--keep = t
keep, the second name of a list|$(starting s $keep_words | sed 's/[^ ]*/pre,&/g')|--keep pre,s
actions, nothing typed|$action_words|--actions ''
actions, a prefix|comments|--actions c
actions, after a comma none and the names given are gone|join,trim,all join,trim,comments join,trim,empty join,trim,spaces|--actions join,trim,
line ends|$line_end_words|--line-ends ''
savings, a prefix|$(starting s $saving_words)|--savings s
line ends after =|crlf|--line-ends = c
a mask is the user's own||--mask -
options by prefix|--keep|--ke
only paths after --||-- --ke
EOT

# Every word offered must be one the program takes.
accepts() {  # option word
    local status=0
    "$program" --check "$1" "$2" - </dev/null >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "sveltra-cli $1 $2 exits with $status"
}
for w in $(offered --keep ''); do accepts --keep "$w"; done
for w in $(offered --actions ''); do accepts --actions "$w"; done
for w in $(offered --savings ''); do accepts --savings "$w"; done
if "$program" --help | grep -q -- '--line-ends'; then
    for w in $(offered --line-ends ''); do accepts --line-ends "$w"; done
fi

# Every option that --help lists is offered.
all_options=" $(offered -) "
help_options="$("$program" --help | grep -E '^  -' | grep -oE -- '(^| )--?[a-z][-a-z]*' | tr -d ' ' | sort -u)"
[ -n "$help_options" ] || fail "no options found in --help"
for option in $help_options; do
    case "$all_options" in
        *" $option "*) ;;
        *) fail "option $option of --help is not offered" ;;
    esac
done

exit $failed
