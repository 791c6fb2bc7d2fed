#!/usr/bin/env bash
# Uses sveltra.exe under wine on a virtual X server as a person would: starts
# it in a folder of pages, finds the main window by its title, checks its
# client size, clicks the tool bar's buttons at their places, and checks the
# pages' bytes against the command line's with the window's rules
# (--keep none --line-ends crlf) on a copy; the message box, help opened by
# its button and closed with Escape, a sub-folder opened by the keyboard and
# optimized there up to a read-only file and its error box; Escape then ends
# the program with exit code 0. At 144 dpi the window is half as large again.
# Screenshots of the windows go to OUTPUT_FOLDER.
#   window_under_wine.sh SVELTRA_EXE REFERENCE_CLI OUTPUT_FOLDER
# REFERENCE_CLI is the Linux sveltra-cli, or sveltra-cli.exe (run by wine).
# WINEPREFIX and the other wine settings come from the caller.
set -euo pipefail

exe="$(realpath "$1")"
reference="$(realpath "$2")"
output="$(mkdir -p "$3" && realpath "$3")"

source "$(dirname "$0")/wine_session.sh"

# The screen as it stood goes with a failure.
fail() {
  import -window root "$output/win32-failure.png" 2>/dev/null || true
  echo "window test: $* (the screen: $output/win32-failure.png)" >&2
  exit 1
}
title='^Sveltra  ver 1\.1$'

pages="$work/pages"
mkdir -p "$pages/Подпапка"
printf '  <p>  a  </p>  \r\n\r\n<!-- note -->\r\n<b>x</b>\n' > "$pages/a.htm"
printf '\t<html>\n  <body>\t Привет   мир </body>\n\n</html>\n' > "$pages/Страница.html"
printf '<div>\r\n   <!-- one\r\n two -->text\t\tmore  \r\n</div>' > "$pages/c.htm"
printf '  <p> not listed </p>  \n' > "$pages/note.txt"
printf '  <p> in a sub-folder </p>  \n' > "$pages/Подпапка/d.htm"
printf '  <p> read-only </p>  \n' > "$pages/Подпапка/e.htm"
cp -r "$pages" "$work/expected"
cp -r "$pages" "$work/before"
if [[ "$reference" == *.exe ]]; then
  wine "$reference" --keep none --line-ends crlf "Z:$work/expected" "Z:$work/expected/Подпапка" > /dev/null
else
  "$reference" --keep none --line-ends crlf "$work/expected" "$work/expected/Подпапка" > /dev/null
fi
# A file the program cannot write: the batch stops there with the error box.
chmod a-w "$pages/Подпапка/e.htm"
same() { cmp -s "$pages/$1" "$2/$1"; }

cd "$pages"
wine "$exe" > "$work/wine.log" 2>&1 &
pid=$!

# Wine is slow to start on a busy machine.
main="$(timeout 180 xdotool search --sync --onlyvisible --name "$title" | head -n 1)" \
  || fail "the main window did not appear: $(cat "$work/wine.log")"
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" = 330 ] && [ "$HEIGHT" = 391 ] || fail "client area is ${WIDTH}x${HEIGHT}, not 330x391"
left=$X
top=$Y
# Centred on the screen (the frame around the client area is wine's own).
read -r screen_width screen_height < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')
off_x=$((left + WIDTH / 2 - screen_width / 2))
off_y=$((top + HEIGHT / 2 - screen_height / 2))
[ "${off_x#-}" -le 24 ] && [ "${off_y#-}" -le 24 ] \
  || fail "the main window is not centred: its middle is ${off_x},${off_y} from the screen's"

# A tool button's middle: the tool bar at 10,359; the buttons 42 wide at 0,
# 50, 108, 158, 216 and 266 in it.
click_button() {
  xdotool mousemove "$((left + 10 + $1 + 21))" "$((top + 359 + 11))" click 1
}
# A screenshot once the window has painted: more than a few colours, and
# the same as the one taken a moment before.
shoot() {
  local before=""
  [ -f "$output/$2" ] && before="$(identify -format %# "$output/$2")"
  import -window "$1" "$output/$2" 2>/dev/null && [ "$(identify -format %k "$output/$2")" -gt 16 ] &&
    [ "$(identify -format %# "$output/$2")" = "$before" ]
}

# The window paints once its first read is done; the count label shows it.
# This test's own screenshots of an earlier run go (the viewer's stay).
rm -f "$output"/win32-main-window*.png "$output"/win32-{message,error}-box.png "$output"/win32-help-window.png \
  "$output"/win32-failure.png
wait_for 30 shoot "$main" win32-main-window.png || fail "no screenshot of the main window"

# Optimize the selected file: the first one, selected at start.
click_button 50
wait_for 30 same a.htm "$work/expected" || fail "a.htm was not optimized as the command line does: $(od -c < a.htm)"
for untouched in Страница.html c.htm note.txt Подпапка/d.htm; do
  same "$untouched" "$work/before" || fail "$untouched changed with only a.htm selected"
done

# Optimize all: every listed file, nothing else.
click_button 0
all_listed_done() { same a.htm "$work/expected" && same Страница.html "$work/expected" && same c.htm "$work/expected"; }
wait_for 30 all_listed_done \
  || fail "optimize all left other bytes: $(diff -r "$pages" "$work/expected" | head -n 5)"
same note.txt "$work/before" && same Подпапка/d.htm "$work/before" && same Подпапка/e.htm "$work/before" \
  || fail "an unlisted file changed"

# After the batch nothing is selected: optimize selected says so in a box
# with the program's title, and Return closes it.
others() { xdotool search --onlyvisible --name "$title" 2>/dev/null | grep -v -x "$main"; }
click_button 50
wait_for 30 others > /dev/null || fail "no message box for a missing selection"
box="$(others | head -n 1)"
wait_for 10 shoot "$box" win32-message-box.png || fail "no screenshot of the message box"
xdotool windowfocus --sync "$box" key Return
wait_for 30 bash -c "! xdotool search --onlyvisible --name '$title' 2>/dev/null | grep -q -x '$box'" \
  || fail "the message box did not close"

# Help: its button shows the window, Escape hides it, the program goes on.
click_button 216
help="$(timeout 60 xdotool search --sync --onlyvisible --name '^Помощь$' | head -n 1)" \
  || fail "the help window did not appear"
eval "$(xdotool getwindowgeometry --shell "$help")"
[ "$WIDTH" = 392 ] && [ "$HEIGHT" = 423 ] || fail "help's client area is ${WIDTH}x${HEIGHT}, not 392x423"
wait_for 10 shoot "$help" win32-help-window.png || fail "no screenshot of the help window"
xdotool windowfocus --sync "$help" key Escape
wait_for 30 bash -c "! xdotool search --onlyvisible --name '^Помощь$' > /dev/null" \
  || fail "Escape did not hide the help window"
kill -0 "$pid" 2>/dev/null || fail "the program ended with the help window"

# The keyboard: Tab goes from the file list (first in the tab order) through
# the path, the mask and the drive box to the folder list; Down highlights
# the sub-folder under the current folder and Enter opens it. Optimize all
# then works there: the first file is saved, the read-only one stops the
# batch with the error box, which Return closes.
xdotool windowfocus --sync "$main" key Tab Tab Tab Tab Down Return
click_button 0
wait_for 30 same Подпапка/d.htm "$work/expected" \
  || fail "the sub-folder was not opened and optimized: $(od -c < Подпапка/d.htm)"
wait_for 30 others > /dev/null || fail "no error box for the read-only file"
box="$(others | head -n 1)"
wait_for 10 shoot "$box" win32-error-box.png || fail "no screenshot of the error box"
xdotool windowfocus --sync "$box" key Return
wait_for 30 bash -c "! xdotool search --onlyvisible --name '$title' 2>/dev/null | grep -q -x '$box'" \
  || fail "the error box did not close"
same Подпапка/e.htm "$work/before" || fail "the read-only file changed"

# Escape in the main window ends the program with 0.
xdotool windowfocus --sync "$main" key Escape
wait_for 60 bash -c "! kill -0 $pid 2>/dev/null" || fail "Escape did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "the program ended with $status"
# At 144 dots per inch (a wine prefix of its own, set so) the windows lay
# themselves out half as large again: the program is aware of the density.
wineserver -k > /dev/null 2>&1 || true
wineserver -w > /dev/null 2>&1 || true
export WINEPREFIX="$work/prefix-144-dpi"
wineboot -i > /dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f > /dev/null 2>&1
wineserver -k > /dev/null 2>&1 || true
wineserver -w > /dev/null 2>&1 || true
wine "$exe" >> "$work/wine.log" 2>&1 &
pid=$!
main="$(timeout 180 xdotool search --sync --onlyvisible --name "$title" | head -n 1)" \
  || fail "the main window did not appear at 144 dpi: $(cat "$work/wine.log")"
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" = 495 ] && [ "$HEIGHT" = 587 ] || fail "at 144 dpi the client area is ${WIDTH}x${HEIGHT}, not 495x587"
wait_for 30 shoot "$main" win32-main-window-144-dpi.png || fail "no screenshot of the main window at 144 dpi"
xdotool windowfocus --sync "$main" key Escape
wait_for 60 bash -c "! kill -0 $pid 2>/dev/null" || fail "Escape did not end the program at 144 dpi"
pid=""

echo "window test: sveltra.exe under wine: window sizes (at 96 and 144 dpi), optimize selected and all, the message and error boxes, a folder opened by the keyboard, help and Escape as expected"
