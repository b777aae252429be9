#!/usr/bin/env bash
# Builds the Debian package and checks it as a user gets it: installs it with apt-get, checks that the
# desktop knows the record files and opens one in the installed program with a double click (gio open,
# under Xvfb), runs the installed rpocheck on the samples and finds its manual page, then purges it and
# checks that its files are gone. Runs as root without input and leaves
# the machine as it found it: what the install brought in is purged again, and the type and desktop
# entry databases are as before. The desktop's tools run with a home of their own, so that neither a
# registration in the user's home nor the registration tests (tests/shell) see or change the other.
#   scripts/test-package.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# Bounded waits, and a failure outside the checks named with its line (tests/e2e/bounded.sh).
source tests/e2e/bounded.sh

if [ "$(id -u)" != 0 ]; then
  echo "test-package.sh installs and removes a package: run it as root" >&2
  exit 2
fi
installed() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2> /dev/null || true)
  [[ $status == ii* ]]
}
if installed rpoview; then
  echo "rpoview is installed: remove it first (apt-get remove rpoview); this check installs its own" >&2
  exit 2
fi

passed=0
failed=0
ok() {
  echo "ok: $*"
  passed=$((passed + 1))
}
bad() {
  echo "FAIL: $*" >&2
  failed=$((failed + 1))
}
check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then ok "$what"; else bad "$what"; fi
}

export DEBIAN_FRONTEND=noninteractive
# Another install on the machine holds dpkg's lock for a while: wait for it rather than fail.
apt_get() { apt-get -o DPkg::Lock::Timeout=600 "$@"; }
bash scripts/install-deps.sh --no-windows

# The package: the release build of the program, installed below /usr.
cmake --preset package
cmake --build --preset package -j2
rm -f build/package/packages/*.deb
cpack --preset package
version=$(sed -n 's/^project(rpoview VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$top/build/package/packages/rpoview_${version}_amd64.deb"
[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; ls build/package/packages >&2; exit 1; }

work=$(mktemp -d)
home="$work/home"
records="$work/папка с пробелами"
temp="$work/temp"
mkdir "$home" "$records" "$temp" "$work/runtime"
chmod 700 "$work/runtime"

packages() { dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' | awk '$2 == "ii" { print $1 }' | sort; }
# The databases that the triggers of shared-mime-info and desktop-file-utils rebuild.
databases() { md5sum /usr/share/mime/globs2 /usr/share/mime/mime.cache /usr/share/applications/mimeinfo.cache 2>&1; }
# What the install brings in besides rpoview, from the installed packages just before and after it.
touch "$work/brought"
purge_brought() {
  local name still=()
  while read -r name; do
    if installed "$name"; then still+=("$name"); fi
  done < "$work/brought"
  if [ "${#still[@]}" -gt 0 ]; then
    echo "Purging what the install brought in: ${still[*]}"
    apt_get purge -y -q "${still[@]}"
  fi
}

xvfb=""
programs=()
we_installed=0
cleanup() {
  local pid
  for pid in "${programs[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  if [ "$we_installed" = 1 ]; then
    if installed rpoview; then apt_get purge -y -q rpoview > /dev/null || true; fi
    purge_brought > /dev/null || true
    # The package files that apt-get fetched for the install.
    local fetched
    ls /var/cache/apt/archives > "$work/downloads.now" || true
    for fetched in $(comm -13 "$work/downloads.before" "$work/downloads.now"); do
      rm -f "/var/cache/apt/archives/$fetched"
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- The package file ---------------------------------------------------------------------------------
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$' | LC_ALL=C sort > "$work/contents"
expected_contents="/usr/bin/rpocheck
/usr/bin/rpoview
/usr/share/applications/rpoview.desktop
/usr/share/icons/hicolor/scalable/apps/rpoview.svg
/usr/share/icons/hicolor/scalable/mimetypes/application-x-rpo-records.svg
/usr/share/man/man1/rpocheck.1.gz
/usr/share/man/ru/man1/rpocheck.1.gz
/usr/share/mime/packages/rpoview.xml"
check "the package holds the two programs, the desktop entry, the mime package, the two icons and the manual pages" \
  test "$(cat "$work/contents")" = "$expected_contents"
depends=$(dpkg-deb -f "$deb" Depends)
for need in 7zip qt6-translations-l10n qt6-qpa-plugins fonts-liberation2 libqt6widgets6 shared-mime-info \
  desktop-file-utils; do
  check "the package depends on $need" grep -Eq "(^|, )$need( |,|$)" <<< "$depends"
done

# --- Install ------------------------------------------------------------------------------------------
packages > "$work/packages.before"
databases > "$work/databases.before"
ls /var/cache/apt/archives > "$work/downloads.before"
we_installed=1
if ! apt_get install -y -q "$deb"; then
  apt_get update -q
  apt_get install -y -q "$deb"
fi
packages | comm -13 "$work/packages.before" - | grep -vx rpoview > "$work/brought" || true
check "apt-get installed rpoview $version" test "$(dpkg-query -W -f='${Version}' rpoview)" = "$version"
dpkg -L rpoview > "$work/files"
check "the installed program finds its archiver beside it: /usr/bin/7zz of the 7zip package" \
  test -x /usr/bin/7zz -a "$(dpkg -S /usr/bin/7zz 2>/dev/null | cut -d: -f1)" = 7zip
check "the installed desktop entry is valid" desktop-file-validate /usr/share/applications/rpoview.desktop
check "the desktop entry starts the installed program with the file" \
  grep -qx 'Exec=/usr/bin/rpoview %f' /usr/share/applications/rpoview.desktop

# --- The checker, installed --------------------------------------------------------------------------
check "rpocheck --version names the package's version" test "$(/usr/bin/rpocheck --version)" = "rpocheck $version"
for page in /usr/share/man/man1/rpocheck.1.gz /usr/share/man/ru/man1/rpocheck.1.gz; do
  check "the manual page $page is rpocheck's" test "$(zcat "$page" | head -n 1 | cut -d' ' -f1-3)" = ".TH RPOCHECK 1"
done
if command -v man > /dev/null; then
  check "man finds rpocheck's page" test "$(man -w rpocheck 2>/dev/null)" = /usr/share/man/man1/rpocheck.1.gz
fi
checked="$work/проверка РПО"
mkdir "$checked"
cp examples/DEMO.12F "$checked/DEMO.12F"
cp examples/DEMO.13F "$checked/DEMO.13F"
checker_status=0
TMPDIR="$temp" timeout 60 /usr/bin/rpocheck "$checked/DEMO.12F" "$checked/DEMO.13F" \
  > "$work/checked.txt" 2> "$work/checked.err" || checker_status=$?
check "rpocheck reports findings with status 1 (status $checker_status)" test "$checker_status" = 1
check "rpocheck read the zipped sample through /usr/bin/7zz: both files, every identifier twice" \
  test "$(tail -n 1 "$work/checked.txt")" = "Итого: файлов 2, записей 600, замечаний 648 (из них предупреждений 26)."
check "rpocheck said nothing on standard error" test ! -s "$work/checked.err"
check "rpocheck left no working folder" test -z "$(ls -A "$temp")"

theme=/usr/share/icons/hicolor/scalable
check "the program's icon is resources/icons/rpoview.svg" cmp -s "$theme/apps/rpoview.svg" resources/icons/rpoview.svg
check "the record file's icon is resources/icons/rpo-records.svg" \
  cmp -s "$theme/mimetypes/application-x-rpo-records.svg" resources/icons/rpo-records.svg
globs=$(grep -o 'pattern="[^"]*"' /usr/share/mime/packages/rpoview.xml | cut -d'"' -f2 | sort)
check "the mime package has exactly the globs *.00F to *.99F" test "$globs" = "$(seq -f '*.%02gF' 0 99)"
check "the type's description is in the mime database" \
  grep -q '<comment>Файлы экспорта, импорта РПО</comment>' /usr/share/mime/application/x-rpo-records.xml

# The desktop's tools, as in a GNOME session of a user who registered nothing.
desktop() {
  env -u XDG_SESSION_TYPE -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_DATA_HOME="$home/.local/share" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS=/etc/xdg \
    XDG_CURRENT_DESKTOP=GNOME XDG_RUNTIME_DIR="$work/runtime" GIO_USE_VFS=local LC_ALL=C.UTF-8 TMPDIR="$temp" "$@"
}
default_line=$(desktop gio mime application/x-rpo-records 2>&1)
default_line=${default_line%%$'\n'*}
check "gio: rpoview.desktop is the type's default application ($default_line)" \
  test "${default_line##*: }" = rpoview.desktop
check "xdg-mime: rpoview.desktop is the type's default application" \
  test "$(desktop xdg-mime query default application/x-rpo-records)" = rpoview.desktop

# Record files have content: an empty file is "text/plain" to the desktop whatever its name.
cp examples/DEMO.12F "$records/DEMO.12F"
cp examples/DEMO.13F "$records/DEMO.13F"
for name in X.00F X.12F X.99F x.57f X.100F X.12G; do cp examples/DEMO.12F "$work/$name"; done
filetype() { desktop xdg-mime query filetype "$1" 2>/dev/null; }
for name in X.00F X.12F X.99F x.57f; do
  check "xdg-mime: $name is application/x-rpo-records" test "$(filetype "$work/$name")" = application/x-rpo-records
done
check "xdg-mime: a zipped record file is application/x-rpo-records too" \
  test "$(filetype "$records/DEMO.13F")" = application/x-rpo-records
for name in X.100F X.12G; do
  type=$(filetype "$work/$name")
  check "xdg-mime: $name is not ours ($type)" test -n "$type" -a "$type" != application/x-rpo-records
done
icon=$(desktop gio info -a standard::icon "$work/X.12F" 2>/dev/null | grep 'standard::icon' || true)
check "gio: a record file shows the type's icon" grep -q 'application-x-rpo-records' <<< "$icon"

# --- A double click on a record file, in an X server of its own -------------------------------------
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
poll 60 test -s "$work/display" || true
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
[ "$DISPLAY" != ":" ] || { echo "FAIL: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

window_shown() { id=$(xdotool search --name "^Просмотровщик файлов РПО" 2>/dev/null | head -n 1 || true) && [ -n "$id" ]; }
window_id() {  # waits up to 60 s for the program's window
  local id=""
  poll 60 window_shown || return 1
  echo "$id"
}
ended() {  # ended <pid>: waits up to 30 s for the program to end
  local target=$1
  poll 30 eval '! kill -0 "$target" 2>/dev/null'
}
shot="$top/build/package/screenshot.png"

# open_record <file>: opens the file as a file manager does, checks the window and leaves it open;
# sets win and pid.
# An X server now and then refuses a connection (the program then ends at once with "rpoview: no
# display"): the file is opened again, up to three times, as the end-to-end scripts start it again.
refused() { grep -q '^rpoview: no display' "$work/open-stderr"; }
shown_or_refused() { window_shown || refused; }
open_record() {
  local file=$1 try id=""
  win=""
  pid=""
  for try in 1 2 3; do
    : > "$work/open-stderr"
    desktop gio open "$file" 2>"$work/open-stderr" || { bad "gio open $file failed"; return 1; }
    poll 60 shown_or_refused || true
    if window_shown; then
      win=$id
      break
    fi
    refused || break
    echo "note: the X server refused the program's connection (try $try); opening $file again"
  done
  [ -n "$win" ] || { cat "$work/open-stderr" >&2; bad "no window appeared for $file"; return 1; }
  pid=$(xdotool getwindowpid "$win")
  programs+=("$pid")
  check "the window shows the file: $(xdotool getwindowname "$win")" \
    test "$(xdotool getwindowname "$win")" = "Просмотровщик файлов РПО $version $file"
  check "the window belongs to the installed program" test "$(readlink "/proc/$pid/exe")" = /usr/bin/rpoview
}
# close_record: asks the window to close as a window manager would; nothing was edited, so the program
# asks nothing, ends and removes its working folder.
close_record() {
  python3 tests/e2e/close_window.py "$win"
  if ended "$pid"; then
    ok "closing the window ends the program without a question"
  else
    import -window root "$work/failure.png" 2> /dev/null && cp "$work/failure.png" "$top/build/package/failure.png"
    bad "the program did not end after the close (screenshot: build/package/failure.png)"
  fi
  shopt -s nullglob
  local left=("$temp"/Tmp*)
  shopt -u nullglob
  check "the working folder is gone" test "${#left[@]}" -eq 0
}

# The screen's colours, once the record rows are painted (up to 30 s): pale blue for R, pale green for E
# and C.
painted() {
  import -window root "$shot" || return 1
  histogram=$(timeout 60 convert "$shot" -format %c histogram:info:-) || return 1
  grep -qi '#D7EBFF' <<< "$histogram" && grep -qi '#C3FFC3' <<< "$histogram"
}
if open_record "$records/DEMO.12F"; then
  histogram=""
  poll 30 painted || true
  check "the screenshot shows pale blue record rows (build/package/screenshot.png)" grep -qi '#D7EBFF' <<< "$histogram"
  check "the screenshot shows pale green record rows" grep -qi '#C3FFC3' <<< "$histogram"
  close_record
  check "the opened file is unchanged" cmp -s "$records/DEMO.12F" examples/DEMO.12F
fi

# A zipped record file: the installed program unpacks it with /usr/bin/7zz.
if open_record "$records/DEMO.13F"; then
  shopt -s nullglob
  copies=("$temp"/Tmp*/DEMO.13F)
  shopt -u nullglob
  check "the archiver unpacked the zipped file into the working folder" \
    test "${#copies[@]}" -eq 1 -a -f "${copies[0]:-}"
  if [ "${#copies[@]}" -eq 1 ]; then
    check "the unpacked copy is the packed record file" cmp -s "${copies[0]}" examples/DEMO.12F
  fi
  close_record
fi

kill "$xvfb" 2> /dev/null || true
wait "$xvfb" 2> /dev/null || true
xvfb=""

# --- Purge ----------------------------------------------------------------------------------------------
apt_get purge -y -q rpoview
purged() {  # not installed, and no configuration files kept either
  local status
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' rpoview 2> /dev/null || true)
  [ -z "$status" ] || [ "${status:1:1}" = n ]
}
check "dpkg holds nothing of rpoview any more" purged
left=()
while IFS= read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then left+=("$path"); fi
done < "$work/files"
check "every file of the package is gone${left:+: ${left[*]}}" test "${#left[@]}" -eq 0
check "xdg-mime: X.12F is no record file any more" test "$(filetype "$work/X.12F")" != application/x-rpo-records
check "gio: the type has no application any more" \
  test -z "$(desktop gio mime application/x-rpo-records 2>&1 | grep rpoview || true)"

purge_brought
packages > "$work/packages.now"
check "the installed packages are those from before" cmp -s "$work/packages.before" "$work/packages.now"
databases > "$work/databases.now"
check "the type and desktop entry databases are as before" cmp -s "$work/databases.before" "$work/databases.now"

echo "test-package.sh: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
