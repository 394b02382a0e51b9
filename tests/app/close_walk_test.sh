#!/usr/bin/env bash
# Closing forms as a user does, under a window manager, with real input: Alt+F4 and Esc in
# the address box leave it where it is and Go and Enter still load what is typed there;
# About, Settings and the prompt close with Esc, Alt+F4 and the window manager's close box
# and open again; the main frame's system menu leaves the frame in place, and its Close
# ends the program with exit code 0, as Alt+F4 on the frame does. Needs DISPLAY and the
# Wine prefix of the test run (scripts/test.sh sets both). KESTOW_WALK_SHOT=FILE.png keeps
# a picture of a failure.
#   close_walk_test.sh KESTOW_EXE
set -u
[ -n "${KESTOW_WALK_TRACE:-}" ] && set -x
exe=$1
. "$(dirname "$0")/../support/wm_session.sh"
trap wm_cleanup EXIT
fail() {
  echo "FAILED: $*"
  [ -n "${KESTOW_WALK_SHOT:-}" ] && import -window root "$KESTOW_WALK_SHOT"
  exit 1
}

name=KestowCloseWalk.exe
class=$(echo "$name" | tr 'A-Z' 'a-z')

# The program's X windows that are shown, one id a line.
shown_windows() { xdotool search --onlyvisible --classname "$class" 2>/dev/null | sort; }
is_shown() { shown_windows | grep -qx "$1"; }
alive() { kill -0 "$WM_PID" 2>/dev/null; }

# The first shown window of the program whose size is WxH.
window_of_size() {
  local w
  for w in $(shown_windows); do
    xwininfo -id "$w" 2>/dev/null | grep -q "geometry $1+" && { echo "$w"; return 0; }
  done
  return 1
}

# Waits (at most 10 s) until window is the active one, where the keys go.
wait_active() {
  local i
  for i in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0; sleep 0.2; done
  return 1
}

# Waits (at most 10 s) until window is no longer shown.
wait_gone() {
  local i
  for i in $(seq 50); do is_shown "$1" || return 0; sleep 0.2; done
  return 1
}

wm_start || fail "no window manager"
wm_copy_program "$exe" "$name"
wm_server_start 150

# Starts the program and waits until its frame is fully there: $wid, $X, $Y, $address.
start_program() {
  wm_start_program
  wm_wait_window "^Quenby" >/dev/null || fail "no main frame"
  # The address box (784 - 400 wide on the stored frame) appears once the frame has
  # faded in.
  address=
  local i
  for i in $(seq 100); do address=$(window_of_size 384x23) && break; sleep 0.2; done
  [ -n "$address" ] || fail "no address box"
  # The fade-in gives the frame a new X window: look it up now.
  wid=$(wm_wait_window "^Quenby") || fail "no main frame after the fade-in"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# Waits for the program to end by itself and checks that it ended with exit code 0.
expect_end() {
  local i code
  for i in $(seq 100); do alive || break; sleep 0.2; done
  alive && fail "$1 left the program running"
  wait "$WM_PID"
  code=$?
  WM_PID=
  [ "$code" -eq 0 ] || fail "$1: exit code $code"
}

start_program

# Types into the address box and loads it with Go (go) or Enter (enter).
load_typed() {
  local path=$1 how=$2
  xdotool mousemove $((X + 400)) $((Y + 41)) click 1
  wait_active "$address" || fail "the address box did not take the keys ($path)"
  xdotool key ctrl+a
  xdotool type --delay 20 "http://127.0.0.1:$WM_PORT/$path"
  if [ "$how" = go ]; then
    xdotool mousemove $((X + 685)) $((Y + 37)) click 1  # Go: (x + 665, y + 25), 40 x 25
  else
    xdotool key Return
  fi
  wm_wait_request "^/$path" 15 || fail "$path did not reach the server"
}

# The address box: Alt+F4 and Esc leave it, and it goes on working.
xdotool mousemove $((X + 400)) $((Y + 41)) click 1
wait_active "$address" || fail "the address box did not take the keys"
xdotool key alt+F4
load_typed after-alt-f4 go
is_shown "$address" || fail "Alt+F4 took the address box away"
xdotool mousemove $((X + 400)) $((Y + 41)) click 1
wait_active "$address" || fail "the address box did not take the keys"
xdotool key Escape
load_typed after-esc enter
is_shown "$address" || fail "Esc took the address box away"
alive || fail "the browser ended in the address box"

# Opens a dialog or menu from (x, y) of the frame and prints its window: the one shown
# window that was not shown before the click. A click that a busy window manager spends
# on activating the frame is repeated.
open_dialog() {
  local before after attempt i new
  before=$(shown_windows)
  for attempt in 1 2 3 4 5; do
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1
    for i in $(seq 15); do
      after=$(shown_windows)
      new=$(comm -13 <(echo "$before") <(echo "$after") | head -n 1)
      [ -n "$new" ] && { echo "$new"; return 0; }
      sleep 0.2
    done
  done
  return 1
}

# Clicks the close box of the window manager's frame around window (the right-most
# button of the title bar).
click_close_box() {
  local frame fx fy fw
  frame=$(xwininfo -id "$1" -tree | awk '/Parent window id/ {print $4}')
  fx=$(xwininfo -id "$frame" | awk '/Absolute upper-left X/ {print $4}')
  fy=$(xwininfo -id "$frame" | awk '/Absolute upper-left Y/ {print $4}')
  fw=$(xwininfo -id "$frame" | awk '/Width/ {print $2}')
  xdotool mousemove $((fx + fw - 12)) $((fy + 11))
  sleep 0.3
  xdotool click 1
}

for dialog in "About 734 40" "Settings 583 15" "prompt 649 38"; do
  set -- $dialog
  for way in Escape alt+F4 close-box; do
    form=$(open_dialog "$2" "$3") || fail "$1 did not open (before $way)"
    wait_active "$form" || fail "$1 did not become active"
    if [ "$way" = close-box ]; then
      click_close_box "$form"
    else
      xdotool key "$way"
    fi
    wait_gone "$form" || fail "$way did not close $1"
    alive || fail "the browser ended on $way in $1"
  done
done
load_typed after-dialogs go

# The main frame's system menu, opened from its icon, leaves the frame where it is while
# the pointer moves on; Esc closes the menu, and Close in it ends the program.
x0=$X y0=$Y
for way in Escape c; do
  menu=$(open_dialog 18 17) || fail "no system menu (before $way)"
  xdotool mousemove $((X + 400)) $((Y + 300))
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$X" -eq "$x0" ] && [ "$Y" -eq "$y0" ] || fail "the frame followed the pointer from the system menu"
  xdotool key "$way"
  [ "$way" = c ] || wait_gone "$menu" || fail "Esc did not close the system menu"
done
expect_end "Close in the system menu"

# Alt+F4 on the main frame, pressed after a click on its background, ends the program.
start_program
xdotool mousemove $((X + 240)) $((Y + 68)) click 1
wait_active "$wid" || fail "the main frame did not become active"
xdotool key alt+F4
expect_end "Alt+F4 on the main frame"
echo "closed: the address box stays through Alt+F4 and Esc and loads with Go and Enter," \
  "About, Settings and the prompt close each way, the system menu leaves the frame in" \
  "place and its Close ends the program with 0, and so does Alt+F4 on the frame"
