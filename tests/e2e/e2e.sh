#!/usr/bin/env bash
# End-to-end run of the real program in a real X server (run it under xvfb-run):
#   e2e.sh <rpoview binary> <source folder> <version>
# Opens a copy of the bundled sample from a folder with blanks and Cyrillic in its name, waits for the
# window and checks what a user sees.
set -euo pipefail
program=$1
source_dir=$2
version=$3

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then import -window root "$work/failure.png" 2>/dev/null && cp "$work/failure.png" /tmp/rpoview-e2e-failure.png && echo "screenshot: /tmp/rpoview-e2e-failure.png" >&2; fi
  exit 1
}

folder="$work/папка с пробелами"
mkdir -p "$folder" "$work/temp"
cp "$source_dir/examples/DEMO.12F" "$folder/DEMO.12F"
export TMPDIR="$work/temp"

launch_err="$work/stderr"
source "$(dirname "$0")/launch.sh"

launch "$program" "$folder/DEMO.12F" || fail "the window did not appear"
title=$(xdotool getwindowname "$win")
expected="Просмотровщик файлов РПО $version $folder/DEMO.12F"
[ "$title" = "$expected" ] || fail "caption is '$title', expected '$expected'"
echo "ok: caption '$title'"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# The zipped sample opens through a working folder that exists while the window is open.
cp "$source_dir/examples/DEMO.13F" "$folder/DEMO.13F"
launch "$program" "$folder/DEMO.13F" || fail "the window of the zipped sample did not appear"
shopt -s nullglob
copies=("$TMPDIR"/Tmp*/DEMO.13F)
[ "${#copies[@]}" -eq 1 ] || fail "expected one working copy below $TMPDIR, found ${#copies[@]}"
cmp -s "${copies[0]}" "$folder/DEMO.12F" || fail "the working copy differs from the packed record file"
echo "ok: zipped sample unpacked into ${copies[0]}"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# Points of the sample's table, relative to the window: the header row, the first record row under
# it, the middle of column 0 ("№ п/п", 25 pixels), of column 1 (the date, 81) and of column 2 (ШПИ).
header_y=30
row1_y=52
col0_x=12
col1_x=65
col2_x=150

window_origin() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  wx=$X
  wy=$Y
}
clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
# The data lines of the sample, one a line (bytes in Windows-1251).
LC_ALL=C awk 'BEGIN { RS = "\r\n" } NR > 1' "$folder/DEMO.12F" > "$work/records.txt"

# The folders of the runs above, which were killed, stay; start this one without them.
rm -rf "$TMPDIR"/Tmp*
launch "$program" "$folder/DEMO.12F" || fail "the window did not appear for the table checks"
open_folders=("$TMPDIR"/Tmp*/)
[ "${#open_folders[@]}" -eq 1 ] || fail "expected one working folder while the window is open, found ${#open_folders[@]}"
window_origin "$win"

# Search as you type: the first record whose identifier begins with the typed text, in either case,
# becomes the first row under the header; a right-click on its ШПИ cell copies it.
prefix=$(LC_ALL=C awk -F'|' '$3 ~ /^R[A-Z][0-9]/ { print substr($3, 1, 3); exit }' "$work/records.txt")
match=$(LC_ALL=C awk -F'|' -v p="$(echo "$prefix" | tr 'A-Z' 'a-z')" 'tolower(substr($3, 1, length(p))) == p { print NR, $3; exit }' "$work/records.txt")
top_row=${match%% *}
expected=${match#* }
xdotool mousemove $((wx + 160)) $((wy + 10)) click 1
xdotool type --delay 50 "$(echo "$prefix" | tr 'A-Z' 'a-z')"
sleep 0.5
xdotool mousemove $((wx + col2_x)) $((wy + row1_y)) click 3
sleep 0.3
got=$(clipboard)
[ "$got" = "$expected" ] || fail "search for '$prefix' shows '$got' on top, expected '$expected'"
echo "ok: typing '$prefix' brings $expected to the top, and a right-click copies it"

# A click on the date header sorts the records on it. The first row shown keeps its number, so it now
# holds the date of that rank in ascending order.
expected=$(LC_ALL=C awk -F'|' '{ print $2 }' "$work/records.txt" | LC_ALL=C sort | sed -n "${top_row}p")
xdotool mousemove $((wx + col1_x)) $((wy + header_y)) click 1
sleep 0.5
xdotool mousemove $((wx + 400)) $((wy + 200)) mousemove $((wx + col1_x)) $((wy + row1_y)) click 3
sleep 0.3
got=$(clipboard)
[ "$got" = "$expected" ] || fail "after sorting on the date the first row holds '$got', expected '$expected'"
# The header cell is copied too.
xdotool mousemove $((wx + col1_x)) $((wy + header_y)) click 3
sleep 0.3
[ "$(clipboard)" = "Дата приема" ] || fail "a right-click on the header copied '$(clipboard)'"
echo "ok: a header click sorts on the date (row $top_row, still the first shown, holds $got); header cells copy"

# Nothing was edited: the close asks nothing, removes the working folder and ends with 0.
python3 "$(dirname "$0")/close_window.py" "$win"
wait "$pid" || fail "the program ended with $?"
pid=""
left=("$TMPDIR"/Tmp*/)
[ "${#left[@]}" -eq 0 ] || fail "working folders left: ${left[*]}"
echo "ok: closing without edits removes the working folder"

# A click on the current cell (the first record's first) opens its editor with the text selected:
# typing right away replaces it; Return stores it, and the save button saves it.
edit_first_cell_and_save() {
  window_origin "$win"
  xdotool mousemove $((wx + col0_x)) $((wy + row1_y)) click 1
  xdotool type --delay 50 "X7"
  xdotool key Return
  sleep 0.3
  xdotool mousemove $((wx + 314)) $((wy + 10)) click 1
}

# Edit a cell, save, close answering Yes: the file holds exactly the edit.
cp "$source_dir/examples/DEMO.12F" "$folder/DEMO.12F"
LC_ALL=C awk 'BEGIN { RS = "\r\n"; ORS = "\r\n"; FS = OFS = "|" } NR == 2 { $1 = "X7" } { print }' \
  "$folder/DEMO.12F" > "$work/expected.12F"
launch "$program" "$folder/DEMO.12F" || fail "the window did not appear for the edit"
edit_first_cell_and_save
sleep 0.5
cmp -s "$folder/DEMO.12F" "$work/expected.12F" || fail "the saved file differs from the expected bytes"
python3 "$(dirname "$0")/close_window.py" "$win"
sleep 0.5
xdotool key Return  # "Файл изменен. Сохранить изменения?" - Yes
wait "$pid" || fail "the program ended with $?"
pid=""
cmp -s "$folder/DEMO.12F" "$work/expected.12F" || fail "the file saved at the close differs from the expected bytes"
echo "ok: an edit is saved byte for byte, at the save button and at the close"

# An archive opened by a relative path from its own folder: edited, saved with the save button and
# closed, its entry holds exactly the edit; the packing went into that archive, nowhere else.
cp "$source_dir/examples/DEMO.13F" "$folder/DEMO.13F"
rm -rf "$TMPDIR"/Tmp*
pushd "$folder" >/dev/null
launch "$program" DEMO.13F || fail "the window did not appear for the relative archive"
popd >/dev/null
edit_first_cell_and_save
sleep 1.5
# The packing has ended and cleared the changed flag: the close asks nothing.
python3 "$(dirname "$0")/close_window.py" "$win"
wait "$pid" || fail "the program ended with $?"
pid=""
7zz e -so "$folder/DEMO.13F" DEMO.13F > "$work/entry" 2>/dev/null || fail "the saved archive cannot be read"
cmp -s "$work/entry" "$work/expected.12F" || fail "the archive's entry differs from the expected bytes"
stray=$(find "$(dirname "$program")" "$work" -name 'DEMO.13F' -newer "$work/expected.12F" ! -path "$folder/DEMO.13F")
[ -z "$stray" ] || fail "the packing wrote elsewhere: $stray"
left=("$TMPDIR"/Tmp*/)
[ "${#left[@]}" -eq 0 ] || fail "working folders left: ${left[*]}"
echo "ok: an archive opened by a relative path is saved into itself, byte for byte"

echo "e2e: all checks passed"
