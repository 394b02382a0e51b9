#!/usr/bin/env bash
# The run command's start of the browser, twice, as a user types it twice without a display:
# the second run hands over to the first browser and ends, on the first run's display, and
# leaves that browser running; the first run takes its display down after its browser ends.
# Runs in a prefix of its own (linked from the test run's), so that nothing it starts or
# stops touches the other tests. Needs the Wine prefix of the test run (scripts/test.sh).
#   run_script_test.sh KESTOW_EXE
set -u
[ -n "${KESTOW_RUN_TRACE:-}" ] && set -x
exe=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
first=
cleanup() {
  WINEPREFIX="$work/build/wineprefix" wineserver -k 2>/dev/null
  [ -n "$first" ] && wait "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
wait_for() {  # SECONDS COMMAND...
  local seconds=$1 i; shift
  for i in $(seq $((seconds * 5))); do "$@" && return 0; sleep 0.2; done
  return 1
}

# The build folder as the run command leaves it: the portable folder and a prefix. The
# prefix's system files are hard links; what programs write into (the registry, the user's
# folders with the Internet cache's index files) is copied.
mkdir -p "$work/build/Kestow"
cp "$exe" "$work/build/Kestow/Kestow.exe"
cp -r "$(dirname "$exe")/Resource" "$(dirname "$exe")/plugins" "$work/build/Kestow/"
cp -al "$WINEPREFIX" "$work/build/wineprefix" || fail "no prefix to start from"
for reg in "$work"/build/wineprefix/*.reg; do cp --remove-destination "$WINEPREFIX/$(basename "$reg")" "$reg"; done
rm -rf "$work/build/wineprefix/drive_c/users"
# Other tests' temporary folders come and go meanwhile: what vanishes is not missed.
cp -a "$WINEPREFIX/drive_c/users" "$work/build/wineprefix/drive_c/" 2>/dev/null
[ -d "$work/build/wineprefix/drive_c/users" ] || fail "no user folders to start from"

# The run command's last step, with no display given.
run=(env -u DISPLAY -u WINEPREFIX -u KESTOW_UNMANAGED_WINDOWS
     bash -c '. "$1/scripts/wine-env.sh"; build=$2; shift 2; kestow_run_browser "$build" "$@"'
     run "$root" "$work/build")

# Port 9 of 127.0.0.1: nothing answers, nothing leaves the machine.
"${run[@]}" http://127.0.0.1:9/first </dev/null >/dev/null 2>"$work/first.log" &
first=$!
wait_for 60 test -s "$work/build/run-display" || fail "the first run made no display"
read -r display xvfb <"$work/build/run-display"
main_frame() { DISPLAY=$display xdotool search --onlyvisible --name "^Quenby" >/dev/null 2>&1; }
wait_for 60 main_frame || fail "the first browser shows no main frame"

timeout 120 "${run[@]}" http://127.0.0.1:9/second </dev/null >/dev/null 2>"$work/second.log"
status=$?
[ "$status" -eq 0 ] || fail "the second run ended with $status: $(cat "$work/second.log")"
grep -q "on display $display," "$work/second.log" || fail "the second run did not use $display: $(cat "$work/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first run ended with the second"
main_frame || fail "the first browser's main frame is gone after the second run"
kill -0 "$xvfb" 2>/dev/null || fail "the first run's display is gone"

# The first browser ends: its run takes down the display it made, and nothing more.
WINEPREFIX="$work/build/wineprefix" wineserver -k 2>/dev/null
wait_for 60 bash -c "! kill -0 $first 2>/dev/null" || fail "the first run did not end with its browser"
wait_for 10 bash -c "! kill -0 $xvfb 2>/dev/null" || fail "the first run left its Xvfb running"
[ ! -e "$work/build/run-display" ] || fail "the first run left its display named"
echo "run command started twice: first browser kept, display shared and taken down"
