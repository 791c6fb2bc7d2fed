#!/usr/bin/env bash
# Wall time of sveltra-cli --best and of the Go-based minifier (Debian's
# `minify`, scripts/setup --peers) on the same folder of pages, side by side
# with `cp -r` of the folder and a `sync` as the plain baseline (sveltra-cli
# flushes what it writes, the Go minifier does not): each writes every page to
# a fresh output folder, runs alternate, best of RUNS (default 5).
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
copy_synced() { cp -r "$1" "$2" && sync; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

best="" default="" go="" copy=""
for _ in $(seq "$runs"); do
  rm -rf "$work/out"; best=$(min "$(seconds "$cli" --quiet --best --mask '*' -o "$work/out" "$folder")" "$best")
  rm -rf "$work/out"; default=$(min "$(seconds "$cli" --quiet --mask '*' -o "$work/out" "$folder")" "$default")
  rm -rf "$work/out"; mkdir "$work/out"; go=$(min "$(seconds minify --type=html -r -o "$work/out/" "$folder/")" "$go")
  rm -rf "$work/out"; copy=$(min "$(seconds copy_synced "$folder" "$work/out")" "$copy")
done
printf '%-34s %8s s  %6s x baseline\n' \
  "cp -r + sync (baseline)" "$copy" 1.00 \
  "sveltra-cli --best" "$best" "$(awk -v a="$best" -v c="$copy" 'BEGIN { printf "%.1f", a / c }')" \
  "sveltra-cli (default)" "$default" "$(awk -v a="$default" -v c="$copy" 'BEGIN { printf "%.1f", a / c }')" \
  "minify --type=html -r (Go)" "$go" "$(awk -v a="$go" -v c="$copy" 'BEGIN { printf "%.1f", a / c }')"
awk -v b="$best" -v g="$go" 'BEGIN { printf "minify / --best: %.2fx (target: at least 2x)\n", g / b }'
