# Sourced by the run and test scripts: a 32-bit Wine prefix inside the build folder,
# code page 936, a CJK font behind the Chinese family names, and an X display
# (ours under Xvfb when there is none).
#   kestow_wine_up BUILD_DIR [--own-display]   kestow_wine_down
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
  wineserver -p 2>/dev/null || true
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
