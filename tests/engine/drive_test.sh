#!/usr/bin/env bash
# Drives a skinned test window as a user would, with real input on the X display: hover
# and press a push button, drag the window by its background, resize it by its right
# border. The window's own report (its callbacks) and screenshots tell what happened.
#   drive_test.sh DRIVE_WINDOW_EXE SHOT_DIR
set -u
exe=$1 shots=$2
mkdir -p "$shots"
log=$(mktemp)
wine "$exe" 25 >"$log" 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null; rm -f "$log"' EXIT
fail() { echo "drive: $*"; echo "--- window report:"; cat "$log"; exit 1; }
wait_for() {  # a line matching $1 in the report, within 10 s
  local i; for i in $(seq 100); do grep -q "$1" "$log" && return 0; sleep 0.1; done; return 1
}
pixel() {  # the screen pixel at x y as RRGGBB
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tail -1
}
level() { echo $(( 16#${1:2:2} )); }  # the green channel

wait_for '^ready' || fail "the window did not come up"
sleep 0.5
first=$(awk '/^ready/ {print $2}' "$log")
# The window stands at (100, 100); the first button at (40, 60, 100, 50) in it, its
# picture left of the text, the skin a plain blue-grey.
xdotool mousemove 450 250; sleep 0.3
rest=$(pixel 235 185)
xdotool mousemove 230 180; sleep 0.5
wait_for "^enter $first 7" || fail "no enter for the first button"
hover=$(pixel 235 185)
import -window root "$shots/hover.png"
[ "$(level "$hover")" -gt "$(( $(level "$rest") + 8 ))" ] || fail "the hover look did not lighten the fill ($rest -> $hover)"
xdotool mousedown 1; sleep 0.4
import -window root "$shots/pressed.png"
xdotool mouseup 1; sleep 0.4
wait_for "^click $first 7" || fail "the press and release made no click"
# Drag by the background: from (300, 250) in the window 60 right and 40 down.
xdotool mousemove 400 350; sleep 0.2
xdotool mousedown 1; sleep 0.3
for step in 1 2 3 4 5 6; do xdotool mousemove $((400 + 10 * step)) $((350 + 7 * step)); sleep 0.1; done
xdotool mousemove 460 390; sleep 0.3
xdotool mouseup 1; sleep 0.5
wait_for '^placed 160 140' || fail "the drag did not move the window to (160, 140)"
import -window root "$shots/dragged.png"
# Resize by the right border: the window now spans x 160..559. Its right band is 10 wide,
# the outer 5 of them outside the window's region (the frame margin), so it is taken
# 7 pixels in.
xdotool mousemove 553 300; sleep 0.3
xdotool mousedown 1; sleep 0.3
for step in 1 2 3 4 5; do xdotool mousemove $((553 + 10 * step)) 300; sleep 0.1; done
xdotool mousemove 603 300; sleep 0.3
xdotool mouseup 1; sleep 0.5
wait_for '^size 450 300' || fail "the border drag did not make the window 450 wide"
import -window root "$shots/resized.png"
echo "drive: hover, click, drag and resize as expected; screenshots in $shots"
