#!/usr/bin/env bash
# Uses the viewer of sveltra.exe under wine on a virtual X server as a person
# would: starts the program in a folder of pages, opens the viewer by the
# main window's button, checks its client size, title and figures, steps
# through the files with Ctrl+Right and Ctrl+Left, switches wrapping with
# Ctrl+W and back, copies by Ctrl+C and by the context menu, and hides the
# viewer with Escape. The text view's own
# tests run first, on the same X server (they need windows). Screenshots of
# the viewer go to OUTPUT_FOLDER.
#   viewer_under_wine.sh BUILD_FOLDER OUTPUT_FOLDER
# WINEPREFIX and the other wine settings come from the caller.
set -euo pipefail

build="$(realpath "$1")"
output="$(mkdir -p "$2" && realpath "$2")"
exe="$build/src/win32/sveltra.exe"
texts="$build/tests/win32/window_texts.exe"

source "$(dirname "$0")/wine_session.sh"

fail() { echo "viewer test: $*" >&2; exit 1; }

wine "$build/tests/win32/sveltra_win32_text_view_tests.exe" > "$work/view-tests.log" 2>&1 \
  || fail "the text view's tests failed: $(grep -E 'FAILED|Failure|Expected|Which|actual' "$work/view-tests.log" | head -n 20)"

# The pages, in the list's order: UTF-8 with CR LF; Windows-1251 with LF
# alone (each held as CR LF, so the size grows by one a line); long lines.
pages="$work/pages"
mkdir -p "$pages"
printf '<html>\r\n<body>\r\n<p>Привет, мир!</p>\r\n</body>\r\n</html>\r\n' > "$pages/a.htm"
printf '<p>\xcf\xf0\xe8\xe2\xe5\xf2</p>\n\n<p>\xec\xe8\xf0</p>\n' > "$pages/b.htm"
for i in 1 2 3; do
  for j in $(seq 60); do printf 'wrapping words %s ' "$j"; done
  printf '\r\n'
done > "$pages/c.htm"

cd "$pages"
wine "$exe" > "$work/wine.log" 2>&1 &
pid=$!

main="$(timeout 180 xdotool search --sync --onlyvisible --name '^Sveltra  ver 1\.1$' | head -n 1)" \
  || fail "the main window did not appear: $(cat "$work/wine.log")"
eval "$(xdotool getwindowgeometry --shell "$main")"
# The viewer's button: the tool bar at 10,359, the button 42 wide at 158 in it.
xdotool mousemove "$((X + 10 + 158 + 21))" "$((Y + 359 + 11))" click 1

viewer="$(timeout 60 xdotool search --sync --onlyvisible --name '^Просмотр файла - ' | head -n 1)" \
  || fail "the viewer did not appear"
eval "$(xdotool getwindowgeometry --shell "$viewer")"
[ "$WIDTH" = 592 ] && [ "$HEIGHT" = 423 ] || fail "the viewer's client area is ${WIDTH}x${HEIGHT}, not 592x423"

# What the viewer shows: its title and its two labels.
shows() { wine "$texts" 'Просмотр файла - ' 2>/dev/null | tr -d '\r' > "$work/shown"; }
expect() {
  local wanted="$1"
  wait_for 30 bash -c "$(declare -f shows); texts='$texts' work='$work'; shows; grep -qxF -- '$wanted' '$work/shown'" \
    || fail "not shown: '$wanted'; shown: $(cat "$work/shown")"
}
shoot() { import -window "$viewer" "$output/$1" 2>/dev/null && [ "$(identify -format %k "$output/$1")" -gt 16 ]; }
press() { xdotool windowfocus --sync "$viewer" key "$1"; }

expect 'title: Просмотр файла - Z:'"${pages//\//\\}"'\a.htm'
expect 'label: Размер файла -  64 Байт.    '
expect 'label: Всего строк без учета переноса -  5'
wait_for 10 shoot win32-viewer.png || fail "no screenshot of the viewer"

# Copying: Ctrl+C puts the selection on the clipboard with CR LF breaks; the
# text area's context menu copies as well.
press shift+Down
press shift+End
press ctrl+c
expect 'clipboard: <html>\n<body>'
press ctrl+Home
press shift+End
xdotool mousemove "$((X + 40))" "$((Y + 60))" click 3
sleep 1
wait_for 10 shoot win32-viewer-menu.png || true
xdotool key Down Return
expect 'clipboard: <html>'

press ctrl+Right
expect 'title: Просмотр файла - Z:'"${pages//\//\\}"'\b.htm'
expect 'label: Размер файла -  29 Байт.    '
expect 'label: Всего строк без учета переноса -  3'

press ctrl+Right
expect 'label: Всего строк без учета переноса -  3'
press ctrl+w
wait_for 30 bash -c "$(declare -f shows); texts='$texts' work='$work'; shows; grep -q '^label: Всего строк с учетом переноса -  [0-9]' '$work/shown'" \
  || fail "Ctrl+W showed no wrapped count: $(cat "$work/shown")"
wrapped="$(sed -n 's/^label: Всего строк с учетом переноса -  //p' "$work/shown")"
[ "$wrapped" -gt 6 ] || fail "three long lines wrapped into only $wrapped display lines"
wait_for 10 shoot win32-viewer-wrapped.png || fail "no screenshot of the wrapped viewer"

# The last file: Ctrl+Right only beeps; Ctrl+Left goes back, wrapping still on.
press ctrl+Right
expect 'title: Просмотр файла - Z:'"${pages//\//\\}"'\c.htm'
press ctrl+Left
expect 'title: Просмотр файла - Z:'"${pages//\//\\}"'\b.htm'
expect 'label: Всего строк с учетом переноса -  3'
press ctrl+w
expect 'label: Всего строк без учета переноса -  3'

press Escape
expect 'visible: no'
kill -0 "$pid" 2>/dev/null || fail "the program ended with the viewer"
xdotool windowfocus --sync "$main" key Escape
wait_for 60 bash -c "! kill -0 $pid 2>/dev/null" || fail "Escape did not end the program"
pid=""
echo "viewer test: the text view's tests, and the viewer under wine: size, title, figures, next and previous, wrapping and Escape as expected"
