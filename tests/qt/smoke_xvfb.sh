#!/usr/bin/env bash
# Runs the real program on a real X server (Xvfb and the xcb platform plugin,
# not offscreen), so a missing runtime piece shows up: finds the main window
# by its title, checks its client size, saves a screenshot, optimizes the
# selected file with a click on the tool bar and closes with Escape.
#   smoke_xvfb.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail

program="$1"
output="$2"

if [ -z "${SVELTRA_SMOKE_UNDER_XVFB:-}" ]; then
  export SVELTRA_SMOKE_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash "$0" "$@"
fi

fail() { echo "smoke: $*" >&2; exit 1; }

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The first file in the list gets optimized; the second must stay as it is.
printf '  <p>  a  </p>  \r\n\r\n<!-- note -->\r\n<b>x</b>\n' > "$work/a.htm"
printf '  <p>  b  </p>\r\n' > "$work/b.html"
expected="$(printf '<p> a </p>\r\n<b>x</b>\r\n' | od -An -tx1)"
untouched="$(od -An -tx1 < "$work/b.html")"

cd "$work"
QT_QPA_PLATFORM=xcb "$program" &
pid=$!

window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Sveltra  ver 1\.1$' | head -n 1)" \
  || fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 330 ] && [ "$HEIGHT" = 391 ] || fail "client area is ${WIDTH}x${HEIGHT}, not 330x391"

sleep 1 # let the window paint before the pictures are taken
import -window root "$output/smoke-screen.png"
import -window "$window" "$output/smoke-main-window.png"

# "Optimize the selected file": the tool bar at 10,359, the button at 50..92.
xdotool mousemove "$((X + 10 + 50 + 21))" "$((Y + 359 + 11))" click 1
for _ in $(seq 50); do
  [ "$(od -An -tx1 < a.htm)" = "$expected" ] && break
  sleep 0.1
done
[ "$(od -An -tx1 < a.htm)" = "$expected" ] || fail "a.htm was not optimized: $(od -c < a.htm)"
[ "$(od -An -tx1 < b.html)" = "$untouched" ] || fail "b.html was changed"

xdotool windowfocus --sync "$window"
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Escape did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "exit code $status"
echo "smoke: passed"
