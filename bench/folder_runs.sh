#!/usr/bin/env bash
# Folder runs of sveltra-cli against `cp -r` + `sync` of the same folder,
# side by side in one run (best of RUNS each), printed as ratios.
#   bench/folder_runs.sh CLI WORKDIR [SOURCE_PAGES_DIR]
# With WINDOW=path/to/optimize_all the window's "optimize all" is timed on the
# 10,000 pages too; with MANY=1 also 100,000 small files (one run each); with
# OUTPUT_ONLY=1 only the run to another folder (-o).
# Folders: 10,000 pages of 4 KB cut from real pages (or generated ones when no
# source folder is given), and the source folder itself.
set -euo pipefail
cli="$1"; work="$2"; pages="${3:-}"; runs="${RUNS:-3}"
mkdir -p "$work"

if [ ! -d "$work/pages-4k" ]; then
  python3 - "$work/pages-4k" "$pages" <<'PY'
import os, sys, glob
out, src = sys.argv[1], sys.argv[2]
os.makedirs(out)
if src:
    data = b''.join(open(f, 'rb').read() for f in sorted(glob.glob(src + '/*'))[:200])
else:
    para = b'  <div class="item">\n\t<p>Some  text   with <b>markup</b> and <!-- a note --> here.</p>\n  </div>\n\n'
    data = b'<html>\r\n<body>\r\n' + para * 4000 + b'</body></html>\r\n'
for i in range(10000):
    off = (i * 4096 * 7) % (len(data) - 4096)
    with open(f'{out}/p{i:05d}.html', 'wb') as f:
        f.write(data[off:off + 4096])
PY
fi

seconds() { /usr/bin/time -f %e -o "$work/t" "$@" >/dev/null 2>&1; cat "$work/t"; }

# Beside cp -r + sync, rm -rf + sync of a copy: replacing a file frees the old
# one, and on a disk that discards freed blocks that alone can cost more than
# the copy; it is the floor under any run that replaces every file.
compare() {  # name folder [sveltra-cli options]
  local name="$1" folder="$2"; shift 2
  local best_cp="" best_cli="" best_rm=""
  for _ in $(seq "$runs"); do
    rm -rf "$work/cp" "$work/run"; cp -r "$folder" "$work/run"; sync
    local a b c
    a=$(seconds sh -c 'cp -r "$1" "$2" && sync' sh "$folder" "$work/cp")
    b=$(seconds "$cli" --mask '*' "$@" "$work/run")
    c=$(seconds sh -c 'rm -rf "$1" && sync' sh "$work/cp")
    best_cp=$(awk -v a="$a" -v b="$best_cp" 'BEGIN { print (b == "" || a < b) ? a : b }')
    best_cli=$(awk -v a="$b" -v b="$best_cli" 'BEGIN { print (b == "" || a < b) ? a : b }')
    best_rm=$(awk -v a="$c" -v b="$best_rm" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  awk -v n="$name" -v c="$best_cp" -v s="$best_cli" -v r="$best_rm" \
    'BEGIN { d = c > 0 ? c : 0.01; printf "%-28s cp -r + sync %6.2f s   sveltra-cli %6.2f s   ratio %.1f   (rm -rf + sync %6.2f s, ratio %.1f)\n", n, c, s, s / d, r, r / d }'
  rm -rf "$work/cp" "$work/run"
}

# --output: the results go to a new folder; nothing is freed, so beside
# cp -r + sync only.
compare_output() {  # name folder
  local name="$1" folder="$2"
  local best_cp="" best_cli=""
  for _ in $(seq "$runs"); do
    rm -rf "$work/cp" "$work/out"; sync
    local a b
    a=$(seconds sh -c 'cp -r "$1" "$2" && sync' sh "$folder" "$work/cp")
    rm -rf "$work/cp"; sync
    b=$(seconds "$cli" --mask '*' -o "$work/out" "$folder")
    best_cp=$(awk -v a="$a" -v b="$best_cp" 'BEGIN { print (b == "" || a < b) ? a : b }')
    best_cli=$(awk -v a="$b" -v b="$best_cli" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  awk -v n="$name" -v c="$best_cp" -v s="$best_cli" \
    'BEGIN { d = c > 0 ? c : 0.01; printf "%-28s cp -r + sync %6.2f s   sveltra-cli -o %6.2f s   ratio %.1f\n", n, c, s, s / d }'
  rm -rf "$work/cp" "$work/out"
}

# The same pages as a tree: 100 folders of 100 pages, two levels deep.
if [ ! -d "$work/tree-4k" ]; then
  for i in $(seq 0 99); do
    d="$work/tree-4k/s$((i / 10))/d$i"; mkdir -p "$d"
    cp "$work"/pages-4k/p0$(printf %02d "$i")??.html "$d"/
  done
fi

[ -z "${OUTPUT_ONLY:-}" ] && compare "10,000 pages of 4 KB" "$work/pages-4k"
if [ -n "${WINDOW:-}" ]; then
  best=""
  for _ in $(seq "$runs"); do
    rm -rf "$work/run"; cp -r "$work/pages-4k" "$work/run"; sync
    t=$("$WINDOW" "$work/run" '*' 2>/dev/null)
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  printf '%-28s optimize all in the window %6.2f s\n' "the same, through the window" "$best"
  rm -rf "$work/run"
fi
[ -z "${OUTPUT_ONLY:-}" ] && compare "the same as a tree, -r" "$work/tree-4k" -r
compare_output "10,000 pages to -o" "$work/pages-4k"
[ -n "${OUTPUT_ONLY:-}" ] && exit 0
[ -n "$pages" ] && compare "$(ls "$pages" | wc -l) real pages" "$pages"
if [ "${MANY:-}" = 1 ]; then
  if [ ! -d "$work/many" ]; then
    python3 - "$work/many" <<'PY'
import os, sys
out = sys.argv[1]
os.makedirs(out)
page = b'<html>\n  <body>\n    <p>A  small   page, number %d.</p>\n  <!-- x -->\n  </body>\n</html>\n'
for i in range(100000):
    with open(f'{out}/f{i:06d}.html', 'wb') as f:
        f.write(page % i)
PY
  fi
  runs=1 compare "100,000 small files" "$work/many"
fi
exit 0
