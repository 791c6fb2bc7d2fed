#!/usr/bin/env bash
# The manual pages render without a warning, man-db can read their NAME line
# (for apropos and whatis), and the page made from sveltra-cli's --help names
# every option that --help lists.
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

exit $failed
