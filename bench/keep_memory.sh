#!/usr/bin/env bash
# Peak memory and wall time of sveltra-cli rewriting a 100 MB file of real
# pages in place, with the plain rules and with --keep all, for the default
# actions and for all five; the ratio is --keep all against the plain rules.
#   bench/keep_memory.sh [CLI] [FILE]
# CLI defaults to build-bench/src/cli/sveltra-cli (scripts/bench builds it),
# FILE to build-bench/corpus/big-100M.html (made by ../shared/bench/make-corpus.sh,
# or by bench/make-small-corpus.py where that is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build-bench/src/cli/sveltra-cli}"
big="${2:-build-bench/corpus/big-100M.html}"
runs=3
if [ ! -f "$big" ]; then
  if [ -f ../shared/bench/make-corpus.sh ]; then
    bash ../shared/bench/make-corpus.sh "$(dirname "$big")" --big 100M >/dev/null
  else
    python3 bench/make-small-corpus.py "$(dirname "$big")" --big-mb 100
  fi
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints "<best wall seconds> <highest peak KiB>" over $runs runs on fresh copies.
measure() {
  local best="" peak=0 s kb
  for _ in $(seq "$runs"); do
    cp "$big" "$work/page.html"
    /usr/bin/time -f '%e %M' -o "$work/time.out" "$cli" "$@" "$work/page.html" >/dev/null
    read -r s kb < "$work/time.out"
    best=$(awk -v a="$s" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
    peak=$(( kb > peak ? kb : peak ))
  done
  echo "$best $peak"
}

size=$(stat -c %s "$big")
echo "$(basename "$big"): $size bytes, $runs runs each"
printf '%-10s %12s %14s %12s %14s %8s\n' actions "plain (s)" "plain (MB)" "keep (s)" "keep (MB)" "memory"
for actions in trim,spaces,comments,empty trim,spaces,comments,empty,join; do
  read -r ps pk < <(measure --actions "$actions" --keep none)
  read -r ks kk < <(measure --actions "$actions" --keep all)
  awk -v a="$actions" -v ps="$ps" -v pk="$pk" -v ks="$ks" -v kk="$kk" 'BEGIN {
    name = (a ~ /join/) ? "all five" : "defaults"
    printf "%-10s %12.2f %14.0f %12.2f %14.0f %7.2fx\n", name, ps, pk * 1024 / 1e6, ks, kk * 1024 / 1e6, kk / pk
  }'
done
echo "target: --keep all at most 1.5x the plain rules' memory"
