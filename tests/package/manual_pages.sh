#!/usr/bin/env bash
# The manual pages render without a warning, man-db can read their NAME line
# (for apropos and whatis), and the page made from sveltra-cli's --help names
# every option that --help lists, each option line as the tag of its entry.
#   manual_pages.sh PROGRAM PROGRAM_PAGE [PAGE...]
set -euo pipefail

program="$1"
shift

failed=0
fail() { echo "manual: $*" >&2; failed=1; }

for page in "$@"; do
    warnings="$(groff -man -ww -z "$page" 2>&1)" || fail "$page: groff failed"
    [ -z "$warnings" ] || fail "$page: groff warns: $warnings"
    lexgrog "$page" >/dev/null || fail "$page: no NAME line that man-db can read"
done

text="$(groff -man -Tascii -P-cbou "$1" 2>/dev/null)"
for option in $("$program" --help | grep -E '^  -' | grep -oE -- '(^| )--?[a-z][-a-z]*' | tr -d ' ' | sort -u); do
    grep -qE -- "(^| )$option([ ,]|$)" <<<"$text" || fail "$1 does not name $option"
done

# An option line of --help that holds only its names and arguments
# ("--line-ends auto|lf|crlf") is the tag of its entry, a line of its own,
# not the first words of its description.
while IFS= read -r term; do
    grep -qxF -- "$term" <<<"$(sed 's/^ *//' <<<"$text")" || fail "$1: '$term' does not stand on a line of its own"
done < <("$program" --help | grep -E '^  -' | sed 's/^ *//' |
         grep -xE -- '(--?[a-z][-a-z]*,?|[A-Z]+|[a-z]+(\|[a-z]+)+)( (--?[a-z][-a-z]*,?|[A-Z]+|[a-z]+(\|[a-z]+)+))*')

exit $failed
