# Sourced by the run and test scripts: a 32-bit Wine prefix inside the build folder,
# code page 936, a CJK font behind the Chinese family names, and an X display
# (ours under Xvfb when there is none).
#   kestow_wine_up BUILD_DIR [--own-display]   kestow_wine_down
#   kestow_run_browser BUILD_DIR [ARGUMENTS FOR Kestow.exe...]
kestow_wine_up() {
  local build own=${2:-}
  # Wine takes only an absolute prefix path; the README's examples pass "build".
  mkdir -p "$1"; build=$(cd "$1" && pwd)
  export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
  export LANG=zh_CN.UTF-8 LC_ALL= WINEDLLOVERRIDES="mscoree,mshtml="
  KESTOW_XVFB_PID=
  if [ -z "${DISPLAY:-}" ] || [ "$own" = --own-display ]; then
    local fdfile; fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    KESTOW_XVFB_PID=$!
    local i; for i in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$fdfile")"; rm -f "$fdfile"
  fi
  mkdir -p "$WINEPREFIX"
  # A server kept warm saves the tests its start-up per program; one that is left to end
  # by itself after the last program never needs stopping, so nobody stops a program that
  # someone else started.
  if [ -z "${KESTOW_SERVER_ENDS_ITSELF:-}" ]; then wineserver -p 2>/dev/null || true; fi
  wine wineboot </dev/null >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/.kestow-fonts" ]; then
    local reg="$build/fonts.reg"
    # regedit wants UTF-16LE with a BOM, or the Chinese names are mangled.
    printf '\xff\xfe' >"$reg"
    iconv -f UTF-8 -t UTF-16LE >>"$reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"宋体"="AR PL UMing CN"
"新宋体"="AR PL UMing CN"
"SimSun"="AR PL UMing CN"
"NSimSun"="AR PL UMing CN"
"微软雅黑"="WenQuanYi Zen Hei"
"Microsoft YaHei"="WenQuanYi Zen Hei"
REG
    wine regedit /S "$reg" </dev/null >/dev/null 2>&1
    touch "$WINEPREFIX/.kestow-fonts"
  fi
  # Under the tests' own Xvfb there is no window manager, and Wine waits about two seconds
  # for one each time a managed window is hidden or destroyed: test windows are unmanaged.
  if [ -n "${KESTOW_UNMANAGED_WINDOWS:-}" ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
  else
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f </dev/null >/dev/null 2>&1 || true
  fi
}

kestow_wine_down() {
  wineserver -k 2>/dev/null || true
  if [ -n "${KESTOW_XVFB_PID:-}" ]; then kill "$KESTOW_XVFB_PID" 2>/dev/null || true; fi
}

# Starts the installed browser of BUILD_DIR and waits until it ends. A second run while
# the first browser runs hands over to it (the second instance ends at once); it must leave
# the first running, and without a display of its own it uses the display the first one is
# on, or the hand-over would show nothing. Without a display the first run makes an Xvfb
# with openbox on it, named in BUILD_DIR/run-display, and takes them down only after every
# program of the prefix has ended.
kestow_run_browser() {
  local build shared_display= shared_pid=
  mkdir -p "$1"; build=$(cd "$1" && pwd); shift
  KESTOW_RUN_SHARED="$build/run-display" KESTOW_RUN_OPENBOX_PID=
  if [ -z "${DISPLAY:-}" ] && [ -s "$KESTOW_RUN_SHARED" ]; then
    read -r shared_display shared_pid <"$KESTOW_RUN_SHARED" || true
    # A run that was killed leaves the file behind, and its number may be taken again.
    if [ -n "$shared_pid" ] && [ "$(cat "/proc/$shared_pid/comm" 2>/dev/null)" = Xvfb ]; then
      export DISPLAY=$shared_display
      echo "kestow: on display $DISPLAY, beside the browser already running there" >&2
    fi
  fi
  trap kestow_run_done EXIT
  KESTOW_SERVER_ENDS_ITSELF=1 kestow_wine_up "$build"
  if [ -n "$KESTOW_XVFB_PID" ]; then
    HOME=${HOME:-$build} openbox --sm-disable </dev/null >/dev/null 2>&1 &
    KESTOW_RUN_OPENBOX_PID=$!
    local i
    for i in $(seq 50); do xdotool get_num_desktops >/dev/null 2>&1 && break; sleep 0.1; done
    echo "$DISPLAY $KESTOW_XVFB_PID" >"$KESTOW_RUN_SHARED"
    echo "kestow: on display $DISPLAY (Xvfb, openbox)" >&2
  fi
  (cd "$build/Kestow" && exec wine ./Kestow.exe "$@")
}

# The display this run made, if it made one, taken down once no program can be on it.
kestow_run_done() {
  [ -n "${KESTOW_XVFB_PID:-}" ] || return 0
  # The server ends a few seconds after the last program of the prefix, whoever started it.
  wineserver -w 2>/dev/null || true
  rm -f "$KESTOW_RUN_SHARED"
  if [ -n "$KESTOW_RUN_OPENBOX_PID" ]; then kill "$KESTOW_RUN_OPENBOX_PID" 2>/dev/null || true; fi
  kill "$KESTOW_XVFB_PID" 2>/dev/null || true
  KESTOW_XVFB_PID=
}
