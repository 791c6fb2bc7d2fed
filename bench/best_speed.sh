#!/usr/bin/env bash
# Wall time of sveltra-cli --best and of the Go-based minifier (Debian's
# `minify`, scripts/setup --peers) on the same folder of pages, side by side:
# each writes every page to a fresh output folder, runs alternate, best of
# RUNS (default 5).
#   bench/best_speed.sh CLI FOLDER
set -euo pipefail
cli="$1"; folder="${2%/}"; runs="${RUNS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

seconds() {  # command...
  local start end
  start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

best="" default="" go=""
for _ in $(seq "$runs"); do
  rm -rf "$work/out"; best=$(min "$(seconds "$cli" --quiet --best --mask '*' -o "$work/out" "$folder")" "$best")
  rm -rf "$work/out"; default=$(min "$(seconds "$cli" --quiet --mask '*' -o "$work/out" "$folder")" "$default")
  rm -rf "$work/out"; mkdir "$work/out"; go=$(min "$(seconds minify --type=html -r -o "$work/out/" "$folder/")" "$go")
done
printf '%-34s %8s s\n' "sveltra-cli --best" "$best" "sveltra-cli (default)" "$default" "minify --type=html -r (Go)" "$go"
awk -v b="$best" -v g="$go" 'BEGIN { printf "minify / --best: %.2fx (target: at least 2x)\n", g / b }'
