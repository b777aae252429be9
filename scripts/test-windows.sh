#!/usr/bin/env bash
# Cross-builds everything below the window and the Windows window's parts for 64-bit Windows with
# MinGW-w64 and runs all their tests under Wine, in a Wine prefix of the build's own, on an Xvfb of its
# own: the GoogleTest programs, the grid driven with real clicks and keys (its screenshots go to
# build/windows/tests/winapp/driven), and rpoview.exe driven end to end by tests/e2e/e2e.sh with a real
# 7-Zip beside it (screenshots in build/windows/tests/winapp/e2e-shots). Exits non-zero when a test fails.
#   scripts/test-windows.sh [extra ctest arguments, e.g. -R platform]
# Each step is named as it starts and every wait of its own is bounded; a failure names its step and line.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="$root/build/windows"  # the windows preset's folder
source "$root/tests/e2e/bounded.sh"

step "build: windows"

cmake --preset windows >/dev/null
cmake --build --preset windows -j2
# clang-tidy over the Windows-only sources from this build's compile commands, every finding an error
# (cmake/TidyCrossBuild.cmake; a few minutes on two cores). RPOVIEW_WINDOWS_TIDY=0 leaves it out.
if [[ "${RPOVIEW_WINDOWS_TIDY:-1}" != 0 ]]; then cmake --build --preset windows --target tidy; fi
# The optimised program and the ZIP a Windows user gets: build/windows/rpoview-<version>-win64.zip.
step "build: windows-release"
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release -j2

# The archiver beside rpoview.exe: the program calls 7zg.exe in its own folder. The tests use the
# console build of 7-Zip 21.07 for 64-bit Windows (7za.exe: the same command line, and no 7z.dll to go
# with it) from the npm package 7zip-bin 5.2.0, fetched once into build/windows/tools by npm itself
# (the registry npm is configured for; its cache stays in the build folder) and used only when its
# SHA-512 is the one pinned here.
archiver_package="7zip-bin@5.2.0"
archiver_sha512="ukTPVhqG4jNzMro2qA9HSCSSVJN3aN7tlb+hfqYCt3ER0yWroeA2VR38MNrOHLQ/cVj+DaIMad0kFCtWWowh/A=="
provide_archiver() {
  local tools="$build/tools"
  local tarball="$tools/7zip-bin-5.2.0.tgz"
  local digest
  mkdir -p "$tools"
  if [[ ! -f "$tarball" ]]; then
    command -v npm >/dev/null || { echo "error: npm is missing (scripts/install-deps.sh installs it)" >&2; return 1; }
    echo "Fetching $archiver_package with npm ..."
    rm -rf "$tools/pack"
    mkdir -p "$tools/pack"
    timeout -k 10 300 npm pack "$archiver_package" --pack-destination "$tools/pack" --cache "$tools/npm-cache" \
      --ignore-scripts --silent >/dev/null || { echo "error: npm pack $archiver_package failed" >&2; return 1; }
    mv "$tools/pack/7zip-bin-5.2.0.tgz" "$tarball"
    rm -rf "$tools/pack"
  fi
  # The registry's integrity value: the SHA-512 digest in base64.
  digest=$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)
  if [[ "$digest" != "$archiver_sha512" ]]; then
    echo "error: $tarball has SHA-512 $digest, expected $archiver_sha512: refusing to use it" >&2
    echo "       (remove the file to fetch it again)" >&2
    return 1
  fi
  tar -xzf "$tarball" -C "$tools" --strip-components=3 package/win/x64/7za.exe
  cp "$tools/7za.exe" "$build/bin/7zg.exe"
  # The optimised program too, for the start comparison below (its ZIP is made from a folder of its own).
  if [[ -d "$root/build/windows-release/bin" ]]; then cp "$tools/7za.exe" "$root/build/windows-release/bin/7zg.exe"; fi
}
step "the archiver for the tests"
provide_archiver || fail "no archiver for the Windows program's tests"

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
[[ -x "$wine" ]] || wine="$(command -v wine)"

# The tests run on a Russian system (code page 1251). Wine takes it from the Unix locale, which must
# exist so that file names keep their Cyrillic: one of the build's own, without touching the system's.
step "the Russian locale"
if [[ ! -f "$build/locale/ru_RU.UTF-8/LC_CTYPE" ]]; then
  mkdir -p "$build/locale"
  timeout -k 10 300 localedef -i ru_RU -f UTF-8 "$build/locale/ru_RU.UTF-8"
fi

# The prefix is made once (about 7 s alone, minutes on a loaded machine); a prefix that an interrupted
# run left half made (no system.reg yet) is made again.
step "the Wine prefix"
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "Making the Wine prefix $WINEPREFIX ..."
  timeout -k 10 600 "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
  timeout -k 10 300 wineserver -w || true
  [[ -f "$WINEPREFIX/system.reg" ]] || fail "wineboot -i made no prefix in $WINEPREFIX within its time"
fi
# Wine's own Tahoma, the window's font (Debian: fonts-wine). Without it Wine stands Liberation Sans in
# for Tahoma, and Wine 8's text shaping crashes an EDIT control on some Cyrillic letters in that font.
for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
  if [[ -f "$font" ]]; then
    cp -u "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  else
    echo "warning: $font is missing (package fonts-wine): the window tests may crash in Wine" >&2
  fi
done

# An X server of our own for the window tests and the driven checks: CI has no display, and a
# developer's display must not get windows, clicks and keyboard layouts thrown at it.
step "an X server and the Wine server"
xvfb_number="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xvfb_number" >/dev/null 2>&1 &
xvfb_pid=$!
finish() {
  trap - ERR
  set +e
  timeout -k 5 60 wineserver -k 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  rm -f "$xvfb_number"
}
trap finish EXIT
poll 60 test -s "$xvfb_number" || fail "Xvfb did not start within 60 s"
export DISPLAY=":$(head -n 1 "$xvfb_number")"

# One Wine server for the whole run: each test program then starts in a fraction of a second. The
# first program starts Wine's own services, which live as long as the server: start them here, away
# from ctest's output pipes, which they would otherwise hold open.
timeout -k 5 60 wineserver -p </dev/null >/dev/null 2>&1 || true  # fails when one runs already
timeout -k 10 300 "$wine" wineboot </dev/null >/dev/null 2>&1 || echo "note: wineboot did not finish within 300 s" >&2

# A Temp value that an end-to-end run killed at its time limit left changed is put back first.
bash "$root/tests/e2e/wine_temp.sh" restore || fail "the prefix's Temp value cannot be put back"

step "the tests under Wine"
status=0
# A test program that ran past its limit runs once more (ctest reports both runs): Wine now and then
# fails to end a process on a loaded machine.
ctest --test-dir "$build" --output-on-failure --timeout 300 --repeat after-timeout:2 "$@" || status=$?

# With RPOVIEW_START_BENCH=1: how long each program takes to show a generated file of a million
# records (bench/window_start.sh), the Linux program against the Windows one under Wine, built alike:
# the debug builds (build/ci or build/dev against build/windows), and the optimised ones when
# build/release is there (against build/windows-release). About 50 s a pair on two busy cores, and
# 15 s more to generate the file where it is not kept: too long to add to every CI pass. It reports;
# its figures fail nothing.
if [[ "${RPOVIEW_START_BENCH:-0}" == 1 ]]; then
  step "the window start on a million records"
  start_bench() {  # start_bench LINUX_BUILD WINDOWS_BUILD
    [[ -x "$1/bin/rpoview" && -x "$1/bench/make_sample" && -f "$2/bin/rpoview.exe" ]] || return 0
    echo
    echo "Window start, Linux ($1) against Windows under Wine ($2):"
    bash "$root/bench/window_start.sh" "$1/bench/make_sample" "$1/bin/rpoview" "$2/bin/rpoview.exe" ||
      echo "note: the start-time comparison did not finish"
  }
  if [[ -x "$root/build/ci/bin/rpoview" ]]; then
    start_bench "$root/build/ci" "$build"
  else
    start_bench "$root/build/dev" "$build"
  fi
  start_bench "$root/build/release" "$root/build/windows-release"
fi

# The summary of every GoogleTest program and driven check: its last lines name what passed and failed
# (the end-to-end run ends on "e2e: all checks passed" or stops at its first "FAIL:").
log="$build/Testing/Temporary/LastTest.log"
if [[ -f "$log" ]]; then
  echo
  echo "Summaries of the GoogleTest programs and the driven checks:"
  # Per program: its name, the counts of passed, skipped and failed cases, and the failed cases by name.
  grep -E '^[0-9]+/[0-9]+ Test: |^\[  (PASSED|SKIPPED|FAILED) +\]|^[0-9]+ passed, [0-9]+ failed$|^FAIL |^e2e: |^FAIL: ' "$log" |
    grep -v ' ms)$' |
    sed -e 's/, where GetParam() = .*//' -e 's/^/  /' || true
fi
echo
echo "Left out of the Windows run (tests/win/posix_only.txt):"
grep -v '^#' "$root/tests/win/posix_only.txt" | sed 's/^/  /'
exit "$status"
