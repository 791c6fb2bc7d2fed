#!/usr/bin/env bash
# Runs every command of the EXAMPLES section of sveltra-cli's manual page, as
# written there, on a small site of LF pages, and checks what each example
# says it does.
#   manual_examples.sh PROGRAM PAGE
set -euo pipefail

program="$(realpath "$1")"
page="$(realpath "$2")"

failed=0
fail() { echo "examples: $*" >&2; failed=1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

page_text='<p>  one  </p>\n<!-- note -->\n\n  <b>two</b>\n'
fresh_site() {
    rm -rf site out page.htm small.htm
    mkdir -p site/sub
    printf "$page_text" > site/a.htm
    printf "$page_text" > site/sub/b.htm
    printf "$page_text" > page.htm
}

# The examples, one a line: the command (a bold line after .SH EXAMPLES),
# a tab, and what the page says it does; "\-" as "-", fonts dropped.
examples="$(sed -n '/^\.SH EXAMPLES/,/^\.SH [^E]/p' "$page" | sed -e 's/\\-/-/g' -e 's/\\f[BIR]//g' |
    awk '/^\.B / { if (c != "") print c "\t" d; c = substr($0, 4); d = ""; next }
         /^\./ { next }
         { d = d " " $0 }
         END { if (c != "") print c "\t" d }')"
[ -n "$examples" ] || fail "$page has no examples"

while IFS=$'\t' read -r command says; do
    fresh_site
    status=0
    (eval "${command/#sveltra-cli/\"\$program\"}") >stdout 2>stderr || status=$?
    case "$command" in
        *--check*)
            # Lists the pages that would change and changes none.
            [ "$status" = 1 ] || fail "$command: exit status $status"
            [ "$(sort stdout)" = "$(printf 'site/a.htm\nsite/sub/b.htm')" ] || fail "$command: listed $(cat stdout)"
            [ "$(cat site/a.htm)" = "$(printf "$page_text")" ] || fail "$command: changed site/a.htm" ;;
        *"-o out"*)
            [ "$status" = 0 ] || fail "$command: exit status $status"
            [ "$(cat site/a.htm)" = "$(printf "$page_text")" ] || fail "$command: changed site/a.htm"
            # Without -r a folder's sub-folders are not taken.
            [ -f out/a.htm ] && [ ! -e out/sub ] || fail "$command: out holds $(find out | sort | paste -sd' ')"
            if [[ $says == *"CR LF"* && -f out/a.htm ]]; then
                [ "$(tr -d '\r' < out/a.htm)" = "$(printf "$page_text")" ] || fail "$command: out/a.htm is not the page"
                [ "$(grep -c $'\r$' out/a.htm)" = "$(wc -l < out/a.htm)" ] \
                    || fail "$command: out/a.htm has line ends other than CR LF"
            fi ;;
        *" - <"*)
            [ "$status" = 0 ] || fail "$command: exit status $status"
            [ -s small.htm ] && [ "$(wc -c < small.htm)" -lt "$(wc -c < page.htm)" ] \
                || fail "$command: small.htm is not smaller than page.htm" ;;
        *"-r site"*)
            # A folder and its sub-folders optimized in place.
            [ "$status" = 0 ] || fail "$command: exit status $status"
            for f in site/a.htm site/sub/b.htm; do
                [ "$(wc -c < "$f")" -lt "$(printf "$page_text" | wc -c)" ] || fail "$command: $f is unchanged"
            done ;;
        *)
            # One page optimized in place.
            [ "$status" = 0 ] || fail "$command: exit status $status"
            [ "$(wc -c < page.htm)" -lt "$(printf "$page_text" | wc -c)" ] || fail "$command: page.htm is unchanged" ;;
    esac
    [ ! -s stderr ] || fail "$command: said $(cat stderr)"
done <<<"$examples"

exit $failed
