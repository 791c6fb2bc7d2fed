#!/usr/bin/env bash
# The Windows viewer on a 50 MB page under wine: how long opening it takes
# until its figures show, switching wrapping on until the wrapped count
# shows, and a resize with wrapping on; and, all the while, the longest time
# the program's windows went without answering (window_answers.exe asks the
# main window every 20 ms; all the windows answer on one thread).
#   bench/windows/viewer_large_page.sh BUILD_FOLDER [PAGE]
# BUILD_FOLDER is a cross build with the window program (scripts/test-windows
# makes one); without PAGE, a page of HTML-like lines is generated: about 70
# bytes a line, some Cyrillic, and every 5,000th line 200,000 characters long.
set -euo pipefail

build="$(realpath "$1")"
page="${2:-}"
[ -z "$page" ] || page="$(realpath "$page")"
export WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

WAIT_STEP=0.05
source "$(dirname "$0")/../../tests/win32/wine_session.sh"

mkdir -p "$work/pages"
if [ -n "$page" ]; then
  cp "$page" "$work/pages/page.htm"
else
  python3 - "$work/pages/page.htm" <<'EOF'
import random, sys
random.seed(7)
pieces = ['<div class="item">', '</div>', '<a href="/catalog/page-2.html">', '</a>', '<p>', '</p>',
          'Lorem ipsum dolor sit amet,', 'consectetur adipiscing elit', 'Привет, мир',
          '<img src="i/pic.png" alt="">', '&nbsp;', '<!-- note -->']
out, size, line = [], 0, 0
while size < 50 << 20:
    line += 1
    if line % 5000 == 0:
        text = ' '.join(random.choice(pieces) for _ in range(12000))[:200000]
    else:
        text = ' ' * random.randrange(8) + ''.join(random.choice(pieces) for _ in range(1 + random.randrange(4)))
    out.append(text)
    size += len(text.encode()) + 2
open(sys.argv[1], 'w', encoding='utf-8', newline='').write('\r\n'.join(out) + '\r\n')
EOF
fi
echo "page: $(stat -c %s "$work/pages/page.htm") bytes, $(wc -l < "$work/pages/page.htm") lines"

now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc; }
shown() { wine "$build/tests/win32/window_texts.exe" 'Просмотр файла - ' 2>/dev/null | tr -d '\r' | grep -q "$1"; }

cd "$work/pages"
wine "$build/src/win32/sveltra.exe" > "$work/wine.log" 2>&1 &
pid=$!
main="$(timeout 180 xdotool search --sync --onlyvisible --name '^Sveltra  ver 1\.1$' | head -n 1)"
eval "$(xdotool getwindowgeometry --shell "$main")"
wine "$build/bench/windows/window_answers.exe" 'Sveltra  ver 1.1' 60 > "$work/answers.log" 2>&1 &
answers=$!
sleep 2

start="$(now)"
xdotool mousemove "$((X + 10 + 158 + 21))" "$((Y + 359 + 11))" click 1
wait_for 120 shown '^label: Всего строк без учета переноса -  [0-9]'
echo "open until the figures show: $(since "$start") s"
viewer="$(xdotool search --onlyvisible --name '^Просмотр файла - ' | head -n 1)"
sleep 2

start="$(now)"
xdotool windowfocus --sync "$viewer" key ctrl+w
wait_for 120 shown '^label: Всего строк с учетом переноса -  [0-9]'
echo "wrap on until the wrapped count shows: $(since "$start") s"
sleep 2

start="$(now)"
xdotool windowsize --sync "$viewer" 400 423
wait_for 120 shown '^label: Всего строк с учетом переноса -  [0-9]'
echo "resize to 400 px until the wrapped count shows: $(since "$start") s"
wine "$build/tests/win32/window_texts.exe" 'Просмотр файла - ' | tr -d '\r' | grep '^label'

wait "$answers" || true
cat "$work/answers.log"
