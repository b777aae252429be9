#!/usr/bin/env bash
# Cross-builds everything below the window for 64-bit Windows with MinGW-w64 and runs all its tests
# under Wine, in a Wine prefix of the build's own. Exits non-zero when a test fails.
#   scripts/test-windows.sh [extra ctest arguments, e.g. -R platform]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RPOVIEW_WINDOWS_BUILD:-$root/build/windows}"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DRPOVIEW_BUILD_APP=OFF -DRPOVIEW_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
[[ -x "$wine" ]] || wine="$(command -v wine)"

# The tests run on a Russian system (code page 1251). Wine takes it from the Unix locale, which must
# exist so that file names keep their Cyrillic: one of the build's own, without touching the system's.
if [[ ! -f "$build/locale/ru_RU.UTF-8/LC_CTYPE" ]]; then
  mkdir -p "$build/locale"
  localedef -i ru_RU -f UTF-8 "$build/locale/ru_RU.UTF-8"
fi

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "Making the Wine prefix $WINEPREFIX ..."
  "$wine" wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi

# One Wine server for the whole run: each test program then starts in a fraction of a second. The
# first program starts Wine's own services, which live as long as the server: start them here, away
# from ctest's output pipes, which they would otherwise hold open.
wineserver -p </dev/null >/dev/null 2>&1 || true  # fails when one runs already
trap 'wineserver -k || true' EXIT
"$wine" wineboot </dev/null >/dev/null 2>&1 || true

status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 "$@" || status=$?

# The summary of every GoogleTest program: its last lines name the passed, skipped and failed cases.
log="$build/Testing/Temporary/LastTest.log"
if [[ -f "$log" ]]; then
  echo
  echo "GoogleTest summaries:"
  # Per program: its name, the counts of passed, skipped and failed cases, and the failed cases by name.
  grep -E '^[0-9]+/[0-9]+ Test: |^\[  (PASSED|SKIPPED|FAILED) +\]' "$log" | grep -v ' ms)$' |
    sed -e 's/, where GetParam() = .*//' -e 's/^/  /' || true
fi
echo
echo "Left out of the Windows run (tests/win/posix_only.txt):"
grep -v '^#' "$root/tests/win/posix_only.txt" | sed 's/^/  /'
exit "$status"
