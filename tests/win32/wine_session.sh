# Sourced by the scripts that drive sveltra.exe under wine on a virtual X
# server. It runs the sourcing script again under xvfb-run (once), makes its
# work folder `work`, and on exit ends the program whose process id the
# script left in `pid`, the wine server (the prefix's desktop lives on this
# X server, which goes with the script) and the work folder. A wine server
# already running is ended first: wine's desktop draws on the display it was
# started with, and the program's start brings up one on this X server.
# `wait_for SECONDS COMMAND...` waits up to SECONDS for COMMAND to succeed,
# looking again every WAIT_STEP seconds (0.2 unless set).

if [ "${SVELTRA_UNDER_XVFB:-}" != "$0" ]; then
  export SVELTRA_UNDER_XVFB="$0"
  exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash "$0" "$@"
fi

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  wineserver -k > /dev/null 2>&1 || true
  wineserver -w > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
wineserver -k > /dev/null 2>&1 || true
wineserver -w > /dev/null 2>&1 || true

wait_for() {
  local seconds="$1"; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep "${WAIT_STEP:-0.2}"
  done
}
