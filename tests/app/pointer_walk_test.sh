#!/usr/bin/env bash
# The pointer as a quick or a careful hand moves it over the browser, with real input under
# the tests' X display: every button it leaves goes back to its resting look, whichever
# window it goes to (a quick jump from the maximise button into the page; the favourites
# button into the address box, Refresh and a just-clicked Back into the page, pixel by
# pixel), and a press on Go that leaves the window and comes back clicks on its release
# (the local server gets the request), while one released outside leaves Go at rest.
# With --wm the same walk runs under a window manager (tests/support/wm_session.sh).
# Needs DISPLAY and the Wine prefix of the test run (scripts/test.sh sets both).
#   pointer_walk_test.sh KESTOW_EXE [--wm]
set -u
[ -n "${KESTOW_WALK_TRACE:-}" ] && set -x
exe=$1 managed=${2:-}
support=$(cd "$(dirname "$0")/../support" && pwd)
work=$(mktemp -d)
server=
browser=
trap 'kill $browser $server 2>/dev/null; [ -n "$managed" ] && wm_cleanup; rm -rf "$work"' EXIT
fail() { echo "FAILED${managed:+ (under a window manager)}: $*"; exit 1; }

python3 "$support/logging_server.py" "$work/port" 120 >"$work/requests" 2>/dev/null &
server=$!
for i in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

if [ -n "$managed" ]; then
  . "$support/wm_session.sh"
  wm_start || fail "no window manager"
  wm_copy_program "$exe" KestowPointerWalk.exe
  wm_start_program
  browser=$WM_PID
else
  cd "$(dirname "$exe")"
  wine "./$(basename "$exe")" >/dev/null 2>&1 &
  browser=$!
fi

frame() { xdotool search --onlyvisible --name "^Quenby" 2>/dev/null | head -1; }
# The forms are shown on the frame once it has faded in, the address box at (x + 250,
# y + 30); the fade-in gives the frame a new X window, so the one found with the box is the
# one shown.
faded_in() {
  local geometry box
  wid=$(frame); [ -n "$wid" ] || return 1
  geometry=$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null) || return 1
  eval "$geometry"
  for box in $(xdotool search --onlyvisible --pid "$browser" 2>/dev/null); do
    xwininfo -id "$box" 2>/dev/null | grep -q "Absolute upper-left X:  *$((X + 250))$" &&
      xwininfo -id "$box" 2>/dev/null | grep -q "Absolute upper-left Y:  *$((Y + 30))$" && return 0
  done
  return 1
}
wid=
for i in $(seq 300); do faded_in && break; sleep 0.1; done
faded_in || fail "the frame did not fade in with its forms"

# A fingerprint of the screen in a rectangle of the frame (x y width height).
look() { import -window root -crop "$3x$4+$((X + $1))+$((Y + $2))" -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32; }
# The rectangle's look once it stays the same for 0.3 s (fades have ended), within 5 s.
settled() {
  local a b i
  a=$(look "$@")
  for i in $(seq 25); do sleep 0.3; b=$(look "$@"); [ "$a" = "$b" ] && { echo "$a"; return; }; a=$b; done
  echo "$a"
}
# Waits up to 5 s for the rectangle to show the look $1 (or, with "not", anything else).
wait_look() {
  local want=$1 i; shift
  local negate=
  [ "$want" = not ] && { negate=1; want=$1; shift; }
  for i in $(seq 25); do
    if [ -n "$negate" ]; then [ "$(look "$@")" != "$want" ] && return 0
    else [ "$(look "$@")" = "$want" ] && return 0; fi
    sleep 0.2
  done
  return 1
}
page() { xdotool mousemove $((X + 400)) $((Y + 400)); }
# Pixel steps from (x1, y1) to (x2, y2) of the frame, one axis at a time.
walk() {
  local x=$1 y=$2
  while [ "$x" -ne "$3" ]; do x=$((x + ($3 > x ? 1 : -1))); xdotool mousemove $((X + x)) $((Y + y)); done
  while [ "$y" -ne "$4" ]; do y=$((y + ($4 > y ? 1 : -1))); xdotool mousemove $((X + x)) $((Y + y)); done
}

# Each button's rectangle, a little inside its bounds (frame coordinates).
maximise="711 7 24 17"     # caption button (709, 6, 28, 19), left of close
favourites="225 19 24 18"  # (224, 18, 30, 40); the address box begins at x 250
refresh="163 23 28 18"     # (162, 22, 30, 40); the page begins at y 80
back="21 21 58 18"         # (20, 20, 60, 50)
go="666 26 38 23"          # (665, 25, 40, 25)

page
sleep 0.5
for name in maximise favourites refresh back go; do
  eval "rest_$name=\$(settled \$$name)"
done

# A quick jump from the maximise button to a far point of the page.
xdotool mousemove $((X + 723)) $((Y + 15))
wait_look not "$rest_maximise" $maximise || fail "the maximise button shows no hover look"
xdotool mousemove $((X + 200)) $((Y + 450))
wait_look "$rest_maximise" $maximise || fail "the maximise button kept its hover look after a quick jump into the page"

# From the favourites button into the address box, pixel by pixel.
xdotool mousemove $((X + 236)) $((Y + 40))
wait_look not "$rest_favourites" $favourites || fail "the favourites button shows no hover look"
walk 236 40 262 40
wait_look "$rest_favourites" $favourites || fail "the favourites button kept its hover look in the address box"
page

# From Refresh into the page, pixel by pixel.
xdotool mousemove $((X + 177)) $((Y + 40))
wait_look not "$rest_refresh" $refresh || fail "Refresh shows no hover look"
walk 177 40 177 100
wait_look "$rest_refresh" $refresh || fail "Refresh kept its hover look in the page"

# Back just clicked, then into the page.
xdotool mousemove $((X + 50)) $((Y + 45)) click 1
wait_look not "$rest_back" $back || fail "Back shows no look of its own after the click"
walk 50 45 50 100
wait_look "$rest_back" $back || fail "Back kept its look in the page after the click"

# Press Go, leave the window, come back and release over it: a click.
xdotool mousemove $((X + 400)) $((Y + 41)) click 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "http://127.0.0.1:$port/pressed-out-and-back"
sleep 0.3
xdotool mousemove $((X + 685)) $((Y + 37))
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mousemove $((X + 900)) $((Y + 300))  # beside the frame
sleep 1
xdotool mousemove $((X + 686)) $((Y + 38))
sleep 0.5
xdotool mouseup 1
for i in $(seq 50); do grep -q "^/pressed-out-and-back" "$work/requests" && break; sleep 0.2; done
grep -q "^/pressed-out-and-back" "$work/requests" || fail "a press on Go that left and came back did not click"

# Press Go, leave, release beside the frame: no click, and Go rests; it hovers again.
page
wait_look "$rest_go" $go || rest_go=$(settled $go)
: >"$work/requests"
xdotool mousemove $((X + 685)) $((Y + 37))
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mousemove $((X + 900)) $((Y + 300))
sleep 1
xdotool mouseup 1
sleep 0.5
page
wait_look "$rest_go" $go || fail "Go stayed pressed after a release beside the frame"
xdotool mousemove $((X + 685)) $((Y + 37))
wait_look not "$rest_go" $go || fail "Go shows no hover look after a release beside the frame"
page
wait_look "$rest_go" $go || fail "Go kept its hover look in the page"
[ -s "$work/requests" ] && fail "a release beside the frame clicked Go"

kill -0 $browser 2>/dev/null || fail "the browser ended"
echo "walked: every button left went back to rest; a press that left and came back clicked"
