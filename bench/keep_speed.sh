#!/usr/bin/env bash
# Wall time of sveltra-cli with --keep all against the plain rules (the same
# actions without --keep), for the default actions and for all five, on one
# big page and on a folder of pages, each rewritten in place from a fresh
# copy. Plain and keep runs alternate, best of RUNS (default 5) each, so a
# busy machine slows both alike; the ratio is keep against plain.
# With a second build (BASE_CLI, e.g. main's), its runs alternate with the
# first's, so both builds' figures come from the same moments.
#   bench/keep_speed.sh CLI BIG_PAGE PAGES_FOLDER [BASE_CLI]
# e.g. bench/keep_speed.sh build-rel/src/cli/sveltra-cli /work/corpus/big-100M.html /work/corpus/corpus
set -euo pipefail
cli="$1"; big="$2"; pages="$3"; base="${4:-}"; runs="${RUNS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

# Seconds of one in-place run of build $1 on a fresh copy of $2 (file or folder).
one_run() {
  local bin="$1" source="$2"; shift 2
  rm -rf "$work/run"; mkdir "$work/run"
  cp -r "$source" "$work/run/"
  sync  # the copy's writeback lands before the timed run, not in it
  local target; target="$work/run/$(basename "$source")"
  local start end
  start=$(now)
  "$bin" --quiet "$@" "$target" >/dev/null
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

row() {
  awk -v n="$1" -v p="$2" -v k="$3" 'BEGIN { printf "%-26s %10.3f %10.3f %7.2fx\n", n, p, k, k / p }'
}

printf '%-26s %10s %10s %8s\n' case "plain (s)" "keep (s)" ratio
for source in "$big" "$pages"; do
  for actions in trim,spaces,comments,empty trim,spaces,comments,empty,join; do
    plain="" keep="" basePlain="" baseKeep=""
    for _ in $(seq "$runs"); do
      plain=$(min "$(one_run "$cli" "$source" --actions "$actions" --keep none)" "$plain")
      keep=$(min "$(one_run "$cli" "$source" --actions "$actions" --keep all)" "$keep")
      if [ -n "$base" ]; then
        basePlain=$(min "$(one_run "$base" "$source" --actions "$actions")" "$basePlain")
        baseKeep=$(min "$(one_run "$base" "$source" --actions "$actions" --keep all)" "$baseKeep")
      fi
    done
    name="$(basename "$source"), $([[ $actions == *join ]] && echo "all five" || echo defaults)"
    row "$name" "$plain" "$keep"
    if [ -n "$base" ]; then row "  base build" "$basePlain" "$baseKeep"; fi
  done
done
echo "target: --keep all at most 1.5x the plain rules' time"
