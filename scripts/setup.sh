#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, then cross-builds
# libjpeg into the build folder. Safe to run again: it only does what is missing.
#   scripts/setup.sh BUILD_DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
mkdir -p "$build"

packages=(cmake make g++-mingw-w64-i686 wine wine32:i386 xvfb xauth googletest
          fonts-arphic-uming fonts-wqy-zenhei locales dpkg-dev xdotool imagemagick python3
          openbox x11-utils)

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo_ dpkg --add-architecture i386
  fi
  sudo_ apt-get update -q
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page from the Unix locale, which must exist for 936.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  sudo_ localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# libjpeg-turbo from Debian's own source package, pinned to the version the project tests.
jpeg_version=1:2.1.5-2
jpeg_prefix="$build/deps/libjpeg"
if [ ! -f "$jpeg_prefix/lib/libjpeg.a" ]; then
  src_list=/etc/apt/sources.list.d/kestow-deb-src.sources
  if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
    uris=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    [ -n "$uris" ] || uris=http://deb.debian.org/debian
    sudo_ tee "$src_list" >/dev/null <<SRC
Types: deb-src
URIs: $uris
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    sudo_ apt-get update -q
  fi
  work="$build/deps/src"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -q "libjpeg-turbo=$jpeg_version" >/dev/null)
  srcdir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
  cmake -S "$srcdir" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DCMAKE_INSTALL_PREFIX="$jpeg_prefix" >/dev/null
  cmake --build "$work/build" -j "$(nproc)" >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
fi
