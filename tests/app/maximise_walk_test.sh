#!/usr/bin/env bash
# Maximise and restore the browser under a window manager with its caption buttons, as a
# user does, and read the screen at each step: restored, the etched rule ends at the
# frame's edge and nothing of the page stands left of it; maximised, the skin is laid out
# around the glued forms (the address field and its end, the shield, Go and About moved
# by the frame's growth, the page well's left edge unbroken down to the status line);
# restored again, the frame looks as it did before. Needs DISPLAY and the Wine prefix of
# the test run (scripts/test.sh sets both).
#   maximise_walk_test.sh KESTOW_EXE
set -u
[ -n "${KESTOW_WALK_TRACE:-}" ] && set -x
exe=$1
. "$(dirname "$0")/../support/wm_session.sh"
shots=$WM_WORK/shots
# KESTOW_WALK_SHOTS=DIR keeps the screenshots there.
trap '[ -n "${KESTOW_WALK_SHOTS:-}" ] && cp -r "$shots/." "$KESTOW_WALK_SHOTS/"; wm_cleanup' EXIT
mkdir -p "$shots"
fail() { echo "FAILED: $*"; exit 1; }

shot() { import -window root "$shots/$1.png"; }
# The colours of a block of a screenshot, one "x,y #RRGGBB" a line, in screen pixels.
block() {
  convert "$shots/$1.png" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 txt:- |
    awk -v ox="$2" -v oy="$3" 'NR > 1 { split($1, p, /[,:]/); print p[1] + ox "," p[2] + oy, $3 }'
}
pixel() { block "$1" "$2" "$3" 1 1 | awk '{ print $2 }'; }
geometry() { xdotool getwindowgeometry --shell "$wid"; }
wait_geometry() {  # WIDTH HEIGHT: until the frame has that size
  local i
  for i in $(seq 100); do
    eval "$(geometry)"
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
wait_pixel() {  # X Y COLOUR: until the screen shows it there (the frame paints in its time)
  local i
  for i in $(seq 50); do
    shot wait
    [ "$(pixel wait "$1" "$2")" = "$3" ] && return 0
    sleep 0.2
  done
  return 1
}

wm_start || fail "no window manager"
# A name of this run's own: the helper ends the copy's processes by name when it is done,
# and a run of this test on another display must not end ours.
wm_copy_program "$exe" "KestowMaximise$$.exe"
wm_server_start 90
wm_start_program "http://127.0.0.1:$WM_PORT/page.html"
wid=$(wm_wait_window "^Quenby" 30) || fail "no main frame"
wm_wait_request "^/page.html" 20 || fail "the page was not asked for"
# The fade-in gives the frame a new X window: look it up again once it is over.
sleep 1
wid=$(wm_wait_window "^Quenby" 10) || fail "no main frame after the fade-in"
eval "$(geometry)"
[ "$WIDTH" -eq 784 ] && [ "$HEIGHT" -eq 566 ] || fail "the frame is ${WIDTH}x$HEIGHT, not 784x566"
x0=$X; y0=$Y
eval "$(xdotool getdisplaygeometry --shell)"
screenW=$WIDTH; screenH=$HEIGHT

# ---- Restored: the rule (frame rows 90 and 91) ends at the frame's last visible column,
# 778; the white page does not reach left of the frame's margin (columns 0 to 4).
xdotool mousemove $((x0 + 400)) $((y0 + 300)); sleep 0.5
shot restored
rule90=$(pixel restored $((x0 + 700)) $((y0 + 90)))
rule91=$(pixel restored $((x0 + 700)) $((y0 + 91)))
[ "$rule90" != "$rule91" ] || fail "no etched rule at row 90"
while read -r at colour; do
  [ "$colour" != "$rule90" ] && [ "$colour" != "$rule91" ] || fail "the rule reaches $at, past the frame"
done < <(block restored $((x0 + 779)) $((y0 + 90)) 8 2)
while read -r at colour; do
  [ "$colour" != "#FFFFFF" ] || fail "the page shows at $at, left of the frame"
done < <(block restored "$x0" $((y0 + 200)) 5 1)

# ---- Maximise with the caption button (the second from the right, 28 x 19 at y 6).
xdotool mousemove $((x0 + 723)) $((y0 + 15)) click 1
wait_geometry "$screenW" "$screenH" || fail "the frame did not maximise"
eval "$(geometry)"
growX=$((WIDTH - 784)); growY=$((HEIGHT - 566))
# Over the frame's background first, so no caption button keeps its hover look.
xdotool mousemove $((X + 600)) $((Y + 70)); sleep 0.2
xdotool mousemove $((X + 640)) $((Y + 600))
# The address field's end, the shield, Go and About stand where the glue put the address
# bar's end: where they stood restored, moved right by the growth (rows 30 to 57, clear of
# the caption buttons, which move up with the margin).
wait_pixel $((X + 700 + growX)) $((Y + 40)) "$(pixel restored $((x0 + 700)) $((y0 + 40)))" ||
  fail "the toolbar's right end did not follow the frame"
shot maximised
declare -A before
while read -r at colour; do before[$at]=$colour; done < <(block restored $((x0 + 600)) $((y0 + 30)) 170 28)
wrong=0
while read -r at colour; do
  IFS=, read -r sx sy <<<"$at"
  [ "${before[$((sx - growX - X + x0)),$((sy - Y + y0))]}" = "$colour" ] || wrong=$((wrong + 1))
done < <(block maximised $((X + 600 + growX)) $((Y + 30)) 170 28)
[ "$wrong" -eq 0 ] || fail "$wrong pixels of the address field's end, the shield, Go and About differ from the restored frame's"
# The field's top border (row 28) runs on over the whole address bar.
field=$(pixel restored $((x0 + 440)) $((y0 + 28)))
while read -r at colour; do
  [ "$colour" = "$field" ] || fail "the address field's top border breaks at $at"
done < <(block maximised $((X + 260)) $((Y + 28)) $((370 + growX)) 1)
# The page well's left edge (columns 2 and 3, left of the browser form) reads alike from
# the page's top down to the status line.
for column in 2 3; do
  edge=$(pixel maximised $((X + column)) $((Y + 300)))
  while read -r at colour; do
    [ "$colour" = "$edge" ] || fail "the left edge strip changes at $at"
  done < <(block maximised $((X + column)) $((Y + 130)) 1 $((HEIGHT - 160)))
done

# ---- Restore with the same caption button, now 28 x 19 at y 1 on the maximised frame.
xdotool mousemove $((X + WIDTH - 3 - 39 - 28 + 14)) $((Y + 10)) click 1
wait_geometry 784 566 || fail "the frame did not come back to 784x566"
eval "$(geometry)"
[ "$X" -eq "$x0" ] && [ "$Y" -eq "$y0" ] || fail "the frame came back at $X,$Y, not $x0,$y0"
xdotool mousemove $((x0 + 600)) $((y0 + 70)); sleep 0.2
xdotool mousemove $((x0 + 400)) $((y0 + 300)); sleep 0.5
for i in $(seq 25); do
  shot again
  # Below the caption row (whose buttons' hover looks are not at issue here).
  for name in restored again; do
    convert "$shots/$name.png" -crop 800x560+$((x0 - 8))+$((y0 + 30)) +repage "$shots/$name-body.png"
  done
  differ=$(compare -metric AE "$shots/restored-body.png" "$shots/again-body.png" null: 2>&1)
  [ "$differ" = 0 ] && break
  sleep 0.2
done
[ "$differ" = 0 ] || fail "restored again, $differ pixels differ from the first restored frame"
kill -0 "$WM_PID" 2>/dev/null || fail "the browser ended"
echo "maximise walk: passed"
