#!/usr/bin/env bash
# Minimise and restore with real input. Under openbox: the minimise caption button, then a
# second start of the program (which restores the first), and once more the caption button,
# then the window manager's own restore. Without a window manager (the copy's windows
# unmanaged): the caption button, then a second start. Each time the browser form, the
# address bar and the status line must come back at their places on the frame and be seen
# there, and the frame must take clicks again. Needs DISPLAY and the Wine prefix of the
# test run (scripts/test.sh sets both). KESTOW_WALK_SHOTS=DIR keeps a screenshot of each
# state.
#   minimise_walk_test.sh KESTOW_EXE
set -u
[ -n "${KESTOW_WALK_TRACE:-}" ] && set -x
. "$(dirname "$0")/../support/wm_session.sh"
trap wm_cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
shot() { [ -z "${KESTOW_WALK_SHOTS:-}" ] || import -window root "$KESTOW_WALK_SHOTS/$1.png"; }
wait_for() {  # SECONDS COMMAND...
  local seconds=$1 i; shift
  for i in $(seq $((seconds * 5))); do "$@" && return 0; sleep 0.2; done
  return 1
}

name=KestowMinimise.exe
class=kestowminimise
wm_copy_program "$1" "$name"

# The visible windows of the copy, as "x,y wxh;" each.
placed() {
  local w
  for w in $(xdotool search --onlyvisible --class "$class" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" && printf '%s,%s %sx%s;' "$X" "$Y" "$WIDTH" "$HEIGHT"
  done
}
# The frame (784 x 566 at FX, FY) and, glued to it, the browser form at (x + 3, y + 80),
# 783 x 486, the address bar at (x + 250, y + 30), 384 x 23, the status line at
# (x + 1, y + 546), 489 x 20.
frame() { echo "$FX,$FY 784x566;"; }
glued() { printf '%s\n' "$((FX + 3)),$((FY + 80)) 783x486;" "$((FX + 250)),$((FY + 30)) 384x23;" "$((FX + 1)),$((FY + 546)) 489x20;"; }
all_placed() {
  local now g; now=$(placed)
  [[ "$now" == *"$(frame)"* ]] || return 1
  while read -r g; do [[ "$now" == *"$g"* ]] || return 1; done < <(glued)
}
glued_gone() {
  local now g; now=$(placed)
  while read -r g; do [[ "$now" != *"$g"* ]] || return 1; done < <(glued)
}
frame_gone() { [[ "$(placed)" != *"$(frame)"* ]]; }

# The screen over the tab strip's headers and over the status line, which the frame must
# not cover once they are back: as at the start of that run.
strips() {
  import -window root -crop 783x40+$((FX + 3))+$((FY + 80)) +repage "$1.tabs.png"
  import -window root -crop 489x20+$((FX + 1))+$((FY + 546)) +repage "$1.status.png"
}
strips_as_at_start() {
  strips "$WM_WORK/now"
  local part
  for part in tabs status; do
    [ "$(compare -metric AE "$WM_WORK/start.$part.png" "$WM_WORK/now.$part.png" null: 2>&1)" = 0 ] || return 1
  done
}

minimise() { xdotool mousemove $((FX + 695)) $((FY + 15)); sleep 0.2; xdotool click 1; }
second_start() {  # WHEN
  (cd "$WM_COPY_DIR" && timeout 60 wine "./$name" http://127.0.0.1:9/second </dev/null >/dev/null 2>&1) ||
    fail "$1: the second start ended with $?"
}
visible_count() { xdotool search --onlyvisible --class "$class" 2>/dev/null | wc -l; }
# A click on About opens it: the frame takes input.
about_opens() {
  local before; before=$(visible_count)
  xdotool mousemove $((FX + 734)) $((FY + 40)); sleep 0.2; xdotool click 1
  wait_for 10 bash -c "[ \$(xdotool search --onlyvisible --class $class 2>/dev/null | wc -l) -gt $before ]"
}
start() {  # the program up, its frame and glued forms shown; FX, FY
  wm_start_program http://127.0.0.1:9/first
  wm_wait_window "^Quenby" 60 >/dev/null || fail "no main frame"
  wait_for 30 bash -c "[ \$(xdotool search --onlyvisible --class $class 2>/dev/null | wc -l) -eq 4 ]" ||
    fail "the forms did not appear"
  eval "$(xdotool getwindowgeometry --shell "$(wm_wait_window "^Quenby" 5)")"
  FX=$X FY=$Y
  all_placed || fail "the forms are not on the frame at the start: $(placed)"
  # The picture to come back to, once it holds still (the first page's attempt ends).
  local i
  strips "$WM_WORK/start"
  for i in $(seq 50); do
    sleep 0.2
    strips_as_at_start && return 0
    strips "$WM_WORK/start"
  done
  fail "the start picture does not settle"
}
back() {  # WHEN: the frame and its forms back at their places, and seen there
  wait_for 15 all_placed || fail "$1: $(placed)"
  wait_for 10 strips_as_at_start || fail "$1: the forms are at their places but not seen there"
}
minimised() {  # WHEN; FRAME: the frame's X window as it went (the fade-in may have made a new one)
  FRAME=$(wm_wait_window "^Quenby" 5) || fail "$1: no frame to minimise"
  minimise
  wait_for 15 frame_gone || fail "$1: the minimise caption button left the frame: $(placed)"
  wait_for 10 glued_gone || fail "$1: the glued forms stayed on the screen: $(placed)"
}

wm_start || fail "no window manager"
start
shot 1-wm-start
minimised "under a window manager"
shot 2-wm-minimised
second_start "under a window manager"
back "after the second start under a window manager"
shot 3-wm-restored-by-second-start

minimised "under a window manager, again"
xdotool windowactivate "$FRAME" 2>/dev/null
back "after the window manager's restore"
shot 4-wm-restored-by-wm
about_opens || fail "the restored frame takes no clicks"
shot 5-wm-about

# Without a window manager, with the copy's windows unmanaged as the test prefix has them.
xdotool key Escape; sleep 0.3
xdotool mousemove $((FX + 757)) $((FY + 15)); sleep 0.2; xdotool click 1   # close
wait_for 20 bash -c "! kill -0 $WM_PID 2>/dev/null" || fail "the close caption button did not end the program"
wm_stop
wm_remove_copy
WM_COPY_NAME=$name  # its Wine setting is gone; the name stays for the clean-up
start
shot 6-nowm-start
minimise
wait_for 15 frame_gone || fail "without a window manager the minimise left the frame: $(placed)"
shot 7-nowm-minimised
second_start "without a window manager"
back "after the second start without a window manager"
shot 8-nowm-restored
about_opens || fail "without a window manager the restored frame takes no clicks"
echo "minimised and restored: under openbox by a second start and by the window manager, without one by a second start"
