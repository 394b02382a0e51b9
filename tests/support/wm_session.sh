# Sourced by the tests that drive the real program as a user does, under a window manager:
# openbox on the test display, and a copy of the program whose windows Wine hands to it
# (the test prefix keeps every other program's windows unmanaged). Needs DISPLAY and the
# Wine prefix of the test run (scripts/test.sh sets both). Tests that source this must run
# serially: while openbox runs, it manages the copy's windows and takes the focus.
#   wm_start / wm_stop                  openbox on $DISPLAY, waited for until it runs
#   wm_copy_program EXE NAME            the program's folder copied to $WM_COPY_DIR, the
#                                       program as $WM_COPY_DIR/NAME, its windows managed
#   wm_remove_copy                      the copy and its Wine setting removed again
#   wm_start_program [ARGS...]          the copy started in its folder; $WM_PID
#   wm_wait_window NAME_REGEX [SECONDS] prints the id of the first visible X window so named
#   wm_server_start [SECONDS]           a logging HTTP server on 127.0.0.1; $WM_PORT, and
#                                       the paths it was asked for in $WM_REQUESTS
#   wm_wait_request PATH_REGEX [SECONDS]
#   wm_cleanup                          all of the above that is still running, undone
WM_SUPPORT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WM_OPENBOX_PID=
WM_COPY_DIR=
WM_COPY_NAME=
WM_PID=
WM_SERVER_PID=
WM_WORK=$(mktemp -d)

wm_running() { xdotool get_num_desktops >/dev/null 2>&1; }

wm_start() {
  if wm_running; then return 0; fi
  HOME=${HOME:-$WM_WORK} openbox --sm-disable >/dev/null 2>&1 </dev/null &
  WM_OPENBOX_PID=$!
  local i
  for i in $(seq 100); do wm_running && return 0; sleep 0.1; done
  echo "wm_session: openbox did not start" >&2
  return 1
}

wm_stop() {
  [ -n "$WM_OPENBOX_PID" ] || return 0
  kill "$WM_OPENBOX_PID" 2>/dev/null
  wait "$WM_OPENBOX_PID" 2>/dev/null
  WM_OPENBOX_PID=
  local i
  for i in $(seq 50); do wm_running || return 0; sleep 0.1; done
}

wm_copy_program() {
  local exe=$1 name=$2 from
  from=$(dirname "$exe")
  WM_COPY_DIR="$WM_WORK/program"
  WM_COPY_NAME=$name
  mkdir -p "$WM_COPY_DIR"
  cp "$exe" "$WM_COPY_DIR/$name"
  local sub
  for sub in Resource plugins; do
    [ -d "$from/$sub" ] && cp -r "$from/$sub" "$WM_COPY_DIR/"
  done
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$name\\X11 Driver" /v Managed /d Y /f \
    </dev/null >/dev/null 2>&1
}

wm_remove_copy() {
  [ -n "$WM_COPY_NAME" ] || return 0
  wine reg delete "HKCU\\Software\\Wine\\AppDefaults\\$WM_COPY_NAME" /f </dev/null >/dev/null 2>&1
  WM_COPY_NAME=
}

wm_start_program() {
  (cd "$WM_COPY_DIR" && exec wine "./$WM_COPY_NAME" "$@" </dev/null >/dev/null 2>&1) &
  WM_PID=$!
}

wm_wait_window() {
  local name=$1 seconds=${2:-30} i wid
  for i in $(seq $((seconds * 5))); do
    wid=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)
    if [ -n "$wid" ]; then echo "$wid"; return 0; fi
    sleep 0.2
  done
  return 1
}

wm_server_start() {
  WM_REQUESTS="$WM_WORK/requests"
  : >"$WM_REQUESTS"
  python3 "$WM_SUPPORT_DIR/logging_server.py" "$WM_WORK/port" "${1:-90}" >"$WM_REQUESTS" 2>/dev/null &
  WM_SERVER_PID=$!
  local i
  for i in $(seq 50); do [ -s "$WM_WORK/port" ] && break; sleep 0.1; done
  WM_PORT=$(cat "$WM_WORK/port")
}

wm_wait_request() {
  local path=$1 seconds=${2:-10} i
  for i in $(seq $((seconds * 5))); do
    grep -q "$path" "$WM_REQUESTS" && return 0
    sleep 0.2
  done
  return 1
}

wm_cleanup() {
  if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null; fi
  if [ -n "$WM_COPY_NAME" ]; then
    # The copy's Wine processes outlive the killed launcher: end them by name, only those
    # of this run's prefix (another run on the machine may run a copy of the same name).
    local pid
    for pid in $(pgrep -f "$WM_COPY_NAME" 2>/dev/null); do
      tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
        kill "$pid" 2>/dev/null
    done
  fi
  if [ -n "$WM_SERVER_PID" ]; then kill "$WM_SERVER_PID" 2>/dev/null; fi
  wm_stop
  wm_remove_copy
  rm -rf "$WM_WORK"
}
