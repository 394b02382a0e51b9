#!/usr/bin/env bash
# The tab strip used as a user uses it when the tabs do not fit, with real input under the
# tests' X display: open tabs from the new-tab page, scroll the headers with the strip's
# arrows and close tabs with the close button, looking at the screen after each step. The
# new-tab page stays in sight after each open; the close button sits on the shown tab's
# header (the white one) or is not there at all; closing keeps the new-tab page in sight.
# Needs DISPLAY and the Wine prefix of the test run (scripts/test.sh sets both).
#   tab_strip_walk_test.sh KESTOW_EXE [SCREENSHOT_DIR]
set -u
[ -n "${KESTOW_WALK_TRACE:-}" ] && set -x
exe=$1
shots=${2:-}
work=$(mktemp -d)
browser=
trap '[ -n "$browser" ] && kill $browser 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; [ -n "$shots" ] && import -window root "$shots/tab_strip_walk_failed.png" 2>/dev/null; exit 1; }

cd "$(dirname "$exe")"
wine "./$(basename "$exe")" >/dev/null 2>&1 &
browser=$!

wid=
for i in $(seq 150); do
  wid=$(xdotool search --onlyvisible --name "^Quenby" 2>/dev/null | head -1)
  [ -n "$wid" ] && break; sleep 0.2
done
[ -n "$wid" ] || fail "no main frame"

# The header row of the tab strip: the browser form at (x + 3, y + 80), the strip at
# (1, 14) in it, 775 wide, headers 30 high.
band_of_frame() {
  # The fade-in gives the frame a new X window: look it up each time.
  wid=$(xdotool search --onlyvisible --name "^Quenby" 2>/dev/null | head -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  bx=$((X + 4)); by=$((Y + 96)); bw=775; bh=26
}

# Reads the header row from the screen and says what is on it:
#   cross=LEFT,RIGHT,Y|none on_white=1|0 newtab=X|none
look() {
  import -window root -crop "${bw}x${bh}+${bx}+${by}" -depth 8 rgb:"$work/band" 2>/dev/null || return 1
  python3 - "$work/band" "$bw" "$bh" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h = int(sys.argv[2]), int(sys.argv[3])
px = lambda x, y: tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3])
cross = [(x, y) for y in range(h) for x in range(w) if px(x, y) == (0x68, 0x6E, 0x78)]
near = lambda c, t: all(abs(a - b) <= 3 for a, b in zip(c, t))
page = [x for y in range(h) for x in range(w) if near(px(x, y), (0x84, 0x96, 0xB0))]
if cross:
    xs = [c[0] for c in cross]; ys = [c[1] for c in cross]
    left, right, mid = min(xs), max(xs), (min(ys) + max(ys)) // 2
    white = left >= 5 and px(left - 5, mid) == (255, 255, 255)
    print("cross=%d,%d,%d on_white=%d" % (left, right, mid, 1 if white else 0), end=" ")
else:
    print("cross=none on_white=0", end=" ")
print("newtab=%s" % (sum(page) // len(page) if page else "none"))
PY
}

# Waits (at most 10 s) until the header row holds still: two looks a moment apart agree.
settle() {
  local before now i
  before=$(look)
  for i in $(seq 50); do
    sleep 0.2
    now=$(look)
    [ "$now" = "$before" ] && { state=$now; return 0; }
    before=$now
  done
  state=$now
  return 1
}

field() { echo "$state" | tr ' ' '\n' | sed -n "s/^$1=//p"; }

# The frame fades in and the first page loads: wait for the new-tab page's icon.
band_of_frame
for i in $(seq 100); do
  settle; [ "$(field newtab)" != none ] && break
  band_of_frame
done
[ "$(field newtab)" != none ] || fail "no new-tab page on the strip"

# Opens eight tabs from the new-tab page, wherever it is.
for n in $(seq 8); do
  x=$(field newtab)
  xdotool mousemove $((bx + x)) $((by + 13)) click 1
  settle
  [ "$(field newtab)" != none ] || fail "the new-tab page is out of sight after opening tab $n ($state)"
  [ "$(field cross)" != none ] || fail "no close button after opening tab $n ($state)"
  [ "$(field on_white)" = 1 ] || fail "the close button is off the shown tab after opening tab $n ($state)"
  cross_right=$(field cross | cut -d, -f2)
  [ "$cross_right" -lt "$(field newtab)" ] || fail "the close button is not left of the new-tab page ($state)"
done
[ -n "$shots" ] && import -window root "$shots/tab_strip_walk_opened.png"

# The strip's arrows at its right end: back with the left one until the shown tab leaves.
left_arrow=$((bx + 748)); right_arrow=$((bx + 766)); arrows_y=$((by + 19))
hidden=0
for n in $(seq 4); do
  xdotool mousemove $left_arrow $arrows_y click 1
  settle
  if [ "$(field cross)" = none ]; then hidden=1
  else [ "$(field on_white)" = 1 ] || fail "the close button stayed off its tab after scrolling ($state)"; fi
done
[ $hidden = 1 ] || fail "the close button never left with its tab"
[ -n "$shots" ] && import -window root "$shots/tab_strip_walk_scrolled.png"
for n in $(seq 8); do xdotool mousemove $right_arrow $arrows_y click 1; sleep 0.1; done
settle
[ "$(field on_white)" = 1 ] || fail "the close button did not come back with its tab ($state)"

# Closes five tabs with the close button, as the user clicks it.
for n in $(seq 5); do
  c=$(field cross)
  xdotool mousemove $((bx + $(echo "$c" | cut -d, -f1) + 7)) $((by + $(echo "$c" | cut -d, -f3))) click 1
  settle
  [ "$(field newtab)" != none ] || fail "the new-tab page went out of sight after close $n ($state)"
  [ "$(field on_white)" = 1 ] || fail "no close button on the shown tab after close $n ($state)"
done
[ -n "$shots" ] && import -window root "$shots/tab_strip_walk_closed.png"
kill -0 $browser 2>/dev/null || fail "the browser ended"
echo "tab strip walk passed"
