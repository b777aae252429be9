#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing rpoview need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

want_windows=1
for arg in "$@"; do
  case "$arg" in
    --no-windows) want_windows=0 ;;
    *) echo "usage: $0 [--no-windows]" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n libxcb1-dev libsm-dev libice-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang clang-tidy clang-format libclang-rt-14-dev
  xvfb xauth xdotool xclip x11-utils x11-xkb-utils openbox imagemagick fonts-dejavu-core fonts-liberation2
  7zip xdg-utils shared-mime-info desktop-file-utils libglib2.0-bin librsvg2-bin
  dpkg-dev file  # the Debian package: dpkg-shlibdeps finds its library dependencies
)
if [ "$want_windows" = 1 ]; then
  # locales: ru_RU for the Wine run; fonts-wine: Wine's Tahoma; the X tools drive the Windows window;
  # npm, openssl: the Windows archiver for the tests is fetched by its package name and its digest
  # checked. An npm that is there already (another Node.js installation) is used as it is: Debian's
  # would replace that Node.js.
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 locales fonts-wine x11-utils x11-xkb-utils
             ca-certificates openssl)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
