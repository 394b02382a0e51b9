#!/usr/bin/env bash
# The browser used as a user uses it, with real input under the tests' X display: type an
# address and press Go (a local server logs the request), open a tab from the pseudo-tab,
# switch back, press Back on the second tab, open and close About and Settings, drag the
# frame by its background, press the close caption button. Needs DISPLAY and the Wine
# prefix of the test run (scripts/test.sh sets both).
#   user_walk_test.sh KESTOW_EXE
set -u
[ -n "${KESTOW_WALK_TRACE:-}" ] && set -x
exe=$1
work=$(mktemp -d)
browser=
# A browser left running would take the next test's start as a second instance's.
trap 'kill $server 2>/dev/null; [ -n "$browser" ] && kill $browser 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

python3 "$(dirname "$0")/../support/logging_server.py" "$work/port" 90 >"$work/requests" 2>/dev/null &
server=$!
for i in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

cd "$(dirname "$exe")"
wine "./$(basename "$exe")" >/dev/null 2>&1 &
browser=$!

# The visible window of the browser whose top-left corner lies at ($1, $2), if any.
window_at() {
  local w X Y WIDTH HEIGHT SCREEN WINDOW
  for w in $(xdotool search --onlyvisible --pid "$browser" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ] && { echo "$w"; return 0; }
  done
  return 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1 i; shift
  for i in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  "$@"
}

main_frame() { xdotool search --onlyvisible --pid "$browser" --name "^Quenby" 2>/dev/null | head -1; }
has_main_frame() { [ -n "$(main_frame)" ]; }
wait_for 300 has_main_frame || fail "no main frame"
# The forms are shown on the frame once it has faded in: the address box at (x + 250, y + 30).
address_box_shown() {
  wid=$(main_frame); [ -n "$wid" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  box=$(window_at $((X + 250)) $((Y + 30)))
}
wait_for 300 address_box_shown || fail "the address box did not come"
# The fade-in gives the frame a new X window: the one found with the box is the one shown.
eval "$(xdotool getwindowgeometry --shell "$wid")"
x0=$X; y0=$Y

# The address box lies at (x + 250, y + 30); Go at (x + 665, y + 25), 40 x 25.
xdotool mousemove $((X + 400)) $((Y + 41)) click 1
box_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]; }
wait_for 100 box_has_focus || fail "the address box did not take the focus"
xdotool key ctrl+a; xdotool type --delay 20 "http://127.0.0.1:$port/typed"
xdotool mousemove $((X + 685)) $((Y + 37)) click 1
typed_requested() { grep -q "^/typed" "$work/requests"; }
wait_for 300 typed_requested || fail "Go did not reach the server"

# Tab headers at the browser form (x + 3, y + 80) plus the strip's (1, 14).
xdotool mousemove $((X + 110)) $((Y + 104)) click 1; sleep 1.5   # the pseudo-tab opens a tab
xdotool mousemove $((X + 40)) $((Y + 104)) click 1; sleep 0.7    # back to the first
xdotool mousemove $((X + 180)) $((Y + 104)) click 1; sleep 0.7   # the second again
xdotool mousemove $((X + 50)) $((Y + 45)) click 1; sleep 0.5     # Back
kill -0 $browser 2>/dev/null || fail "the browser ended on the tabs"

visible_windows() { xdotool search --onlyvisible --pid "$browser" 2>/dev/null | wc -l; }
shown=$(visible_windows)
more_shown() { [ "$(visible_windows)" -gt "$shown" ]; }
as_before() { [ "$(visible_windows)" -eq "$shown" ]; }
xdotool mousemove $((X + 734)) $((Y + 40)) click 1                # About
wait_for 300 more_shown || fail "no About form"
xdotool key Escape
wait_for 300 as_before || fail "Esc did not close the About form"
xdotool mousemove $((X + 583)) $((Y + 15)) click 1                # the settings caption button
settings_shown() { xdotool search --onlyvisible --name "^浏览器设置" >/dev/null 2>&1; }
wait_for 300 settings_shown || fail "no settings form"
xdotool key Escape
wait_for 300 as_before || fail "Esc did not close the settings form"
kill -0 $browser 2>/dev/null || fail "the browser ended on About or Settings"

# Drag by the background below the toolbar, left of the address bar.
xdotool mousemove $((X + 240)) $((Y + 68)) mousedown 1; sleep 0.3
xdotool mousemove $((X + 300)) $((Y + 100)); sleep 0.3
xdotool mousemove $((X + 340)) $((Y + 120)); sleep 0.3; xdotool mouseup 1
frame_moved() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$X" -ne "$x0" ] || [ "$Y" -ne "$y0" ]
}
wait_for 100 frame_moved || fail "the frame did not move"

# The close caption button: (x + 753, y + 6), 39 x 19 on a 784-pixel frame.
xdotool mousemove $((X + 772)) $((Y + 15)) click 1
browser_ended() { ! kill -0 $browser 2>/dev/null; }
wait_for 300 browser_ended || fail "the close button left the program running"
wait $browser; code=$?; browser=
[ "$code" -eq 0 ] || fail "exit code $code"
[ -z "$(xdotool search --onlyvisible --name "^Quenby" 2>/dev/null)" ] || fail "a window was left behind"
echo "walked: Go reached the server, tabs, About, Settings, drag, close with exit code 0"
