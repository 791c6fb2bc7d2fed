#!/usr/bin/env bash
# Checks that two builds of sveltra-cli write the same bytes: every page of a
# folder, and each further file given, is rewritten in place by both (fresh
# copies for every setting) and the results are compared byte for byte.
# A tool for changes that must not change any output (speed work), not a test.
#   bench/same_output.sh BASE_CLI NEW_CLI FOLDER [FILE...]
# Exits 1 when any output differs, naming the setting and the files.
set -euo pipefail
base="$1"; new="$2"; folder="$3"; shift 3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

all5=trim,spaces,comments,empty,join
settings=(
  ""
  "--keep all"
  "--actions $all5"
  "--actions $all5 --keep all"
  "--keep pre"
  "--keep script,spacing"
  "--line-ends crlf --keep all"
  "--line-ends lf --keep all"
  "--line-ends lf --actions $all5 --keep all"
  "--line-ends crlf --actions $all5 --keep all"
  "--actions $all5 --keep script,spacing"
  "--actions $all5 --keep pre,conditional,ssi,noindex"
  "--actions spaces,join --keep all"
  "--actions trim,join --keep spacing"
  "--actions none --keep all"
  "--actions comments,empty --keep all"
)

failed=0
for setting in "${settings[@]}"; do
  # shellcheck disable=SC2086  # a setting is several words
  for cli in base new; do
    rm -rf "$work/$cli"; mkdir -p "$work/$cli"
    cp -r "$folder" "$work/$cli/pages"
    paths=("$work/$cli/pages")
    for file in "$@"; do cp "$file" "$work/$cli/"; paths+=("$work/$cli/$(basename "$file")"); done
    bin="$base"; [ "$cli" = new ] && bin="$new"
    code=0
    "$bin" --quiet $setting "${paths[@]}" >/dev/null 2>&1 || code=$?
    echo "$code" >"$work/$cli.code"
  done
  if [ "$(cat "$work/base.code")" != 0 ]; then
    echo "warning: ${setting:-(no flags)}: the base build exits $(cat "$work/base.code")"
  fi
  if ! cmp -s "$work/base.code" "$work/new.code"; then
    failed=1
    echo "DIFFERS: ${setting:-(no flags)}: exit $(cat "$work/base.code") against $(cat "$work/new.code")"
  elif diff -rq "$work/base" "$work/new" >"$work/diff"; then
    echo "same:    ${setting:-(no flags)}"
  else
    failed=1
    echo "DIFFERS: ${setting:-(no flags)} ($(wc -l <"$work/diff") files)"
    head -5 "$work/diff" | sed 's/^/  /'
  fi
done
exit "$failed"
