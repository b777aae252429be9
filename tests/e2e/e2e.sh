#!/usr/bin/env bash
# End-to-end run of the real program in a real X server (tests/e2e/on_xvfb.sh gives it one; any display
# does):
#   e2e.sh <program> <source folder> <version> [<folder for screenshots>]
# <program> is the Linux build's rpoview, or the Windows build's rpoview.exe, which is started with Wine
# (RPOVIEW_WINE, else wine64; WINEPREFIX and the rest of Wine's environment come from the caller; a
# Russian locale gives the question's buttons their Russian names). Both are driven the same way, with
# xdotool, xclip and the window's caption, with or without a window manager.
# Opens copies of the bundled samples from a folder with blanks and Cyrillic in its name, with a Temp
# folder of such a name too (the archiver unpacks into a working folder below it), and checks
# what a user sees: the caption, the working folder of an archive, search as you type, the sort by a
# header click, the copy of a right-clicked cell, Latin and Cyrillic edits saved byte for byte into a
# file and into an archive, and the close question's three answers. A few screenshots, and one of a
# failure, stay in the screenshot folder (default: ./e2e-shots).
# Every wait is bounded, and the whole run is limited to RPOVIEW_E2E_LIMIT seconds (default 240 for the
# Linux program, 480 under Wine): a failure names its step, line and reason.
set -euo pipefail
program=$(realpath "$1")
source_dir=$2
version=$3
shots=${4:-$PWD/e2e-shots}
here=$(cd "$(dirname "$0")" && pwd)
failure_shot="$shots/failure.png"
source "$here/bounded.sh"
source "$here/launch.sh"
source "$here/clipboard.sh"
source "$here/wine_temp.sh"

windows=0
run=("$program")
if [[ "$program" == *.exe ]]; then
  windows=1
  wine=${RPOVIEW_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
  run=("$wine" "$program")
  export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
  # A start under Wine takes longer, more so while its archiver unpacks.
  launch_limit=120
  archiver="$(dirname "$program")/7zg.exe"
  [ -f "$archiver" ] || fail "no archiver $archiver beside the program (scripts/test-windows.sh puts it there)"
fi
time_limit "${RPOVIEW_E2E_LIMIT:-$((windows == 1 ? 480 : 240))}"

mkdir -p "$shots"
rm -f "$shots"/*.png
work=$(mktemp -d)
pid=""
cleanup() {
  trap - ERR
  set +e
  bounded_stop
  stop_program
  clipboard_release
  if [ "$windows" = 1 ]; then
    wine_temp_restore
    setxkbmap us 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }

# A path as the program is given it: on Windows through Wine's drive Z:, which is the Unix root.
path_arg() {
  if [ "$windows" = 1 ]; then
    local p=$1
    printf 'Z:%s' "${p//\//\\}"
  else
    printf '%s' "$1"
  fi
}

folder="$work/папка с пробелами"
temp="$work/временная папка"
mkdir -p "$folder" "$temp"
cp "$source_dir/examples/DEMO.12F" "$folder/DEMO.12F"

# The working folders go below the user's Temp folder: TMPDIR on Linux; on Windows the Temp value of
# HKEY_CURRENT_USER\Environment, set to this run's folder for its length and put back afterwards
# (tests/e2e/wine_temp.sh: also after a run that was killed before it could put it back).
step "the Temp folder"
if [ "$windows" = 1 ]; then
  wine_temp_point_at "$(path_arg "$temp")"
else
  export TMPDIR="$temp"
fi

launch_err="$work/stderr"

# The keyboard layout follows the script of what is typed: Wine maps only the characters of the active
# X layout (xdotool drops the others), and the Qt program follows the switch as well.
kbd() {
  setxkbmap "$1"
  sleep 0.3
}
kbd us

# The caption names the file by its short form: on Windows the system's 8.3 names (Wine hashes the
# names that have none, which winepath -s gives as well); on Linux the path itself.
short_path() {
  if [ "$windows" = 1 ]; then
    timeout -k 5 60 "$wine" winepath -s "$(path_arg "$1")" </dev/null 2>/dev/null | tr -d '\r'
  else
    printf '%s' "$1"
  fi
}
step "the caption"
launch "${run[@]}" "$(path_arg "$folder/DEMO.12F")" || fail "the window did not appear"
title=$(xdotool getwindowname "$win")
expected="Просмотровщик файлов РПО $version $(short_path "$folder/DEMO.12F")"
[ "$title" = "$expected" ] || fail "caption is '$title', expected '$expected'"
echo "ok: caption '$title'"
stop_program

# The zipped sample opens through a working folder that exists while the window is open.
step "the zipped sample's working folder"
cp "$source_dir/examples/DEMO.13F" "$folder/DEMO.13F"
launch "${run[@]}" "$(path_arg "$folder/DEMO.13F")" || fail "the window of the zipped sample did not appear"
shopt -s nullglob
copies=("$temp"/Tmp*/DEMO.13F)
[ "${#copies[@]}" -eq 1 ] || fail "expected one working copy below $temp, found ${#copies[@]}"
cmp -s "${copies[0]}" "$folder/DEMO.12F" || fail "the working copy differs from the packed record file"
echo "ok: zipped sample unpacked into ${copies[0]}"
stop_program

# Points of the sample's table, relative to the window's client area: the header row, the first and
# second record rows under it, the middle of column 0 ("№ п/п", 25 pixels), of column 1 (the date, 81),
# of column 2 (ШПИ) and a point of column 3 (Вид РПО); the search box and the save button in the top
# strip.
header_y=30
row1_y=52
row2_y=71
col0_x=12
col1_x=65
col2_x=150
col3_x=260
search_x=160
save_x=314
top_y=10

# The client area's origin on the screen (with a window manager, inside its frame).
window_origin() {
  local geometry
  geometry=$(xwininfo -id "$win") || fail "the window $win is gone"
  wx=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$geometry")
  wy=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$geometry")
}
click() {  # click X Y [BUTTON], relative to the client area
  xdotool mousemove $((wx + $1)) $((wy + $2)) click "${3:-1}"
}
# copied X Y: right-clicks the cell at X Y (client coordinates) and prints what the program then put
# on the clipboard (clipboard.sh). Under Wine without a window manager, a window that has just had a
# message box on top of it may drop a click for a few seconds: there the right-click is made again
# while nothing was copied, seldom enough that a late answer to one click is not taken for the
# answer to the next.
if [ "$windows" = 1 ]; then copy_retry=10; fi
copied() { copied_at $((wx + $1)) $((wy + $2)); }
# Waits up to 60 s for the program to end (a question nobody expected keeps it, and is in the
# screenshot), then requires the exit status 0.
program_ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_exit() {
  poll 60 program_ended || fail "the program did not end within 60 s: $1"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program ended with $status: $1"
}
# The data lines of the sample, one a line (bytes in Windows-1251).
LC_ALL=C awk 'BEGIN { RS = "\r\n" } NR > 1' "$folder/DEMO.12F" > "$work/records.txt"

# The folders of the runs above, which were killed, stay; start this one without them.
step "search as you type"
rm -rf "$temp"/Tmp*
launch "${run[@]}" "$(path_arg "$folder/DEMO.12F")" || fail "the window did not appear for the table checks"
open_folders=("$temp"/Tmp*/)
[ "${#open_folders[@]}" -eq 1 ] || fail "expected one working folder while the window is open, found ${#open_folders[@]}"
window_origin

# Search as you type: the first record whose identifier begins with the typed text, in either case,
# becomes the first row under the header; a right-click on its ШПИ cell copies it.
prefix=$(LC_ALL=C awk -F'|' '$3 ~ /^R[A-Z][0-9]/ { print substr($3, 1, 3); exit }' "$work/records.txt")
match=$(LC_ALL=C awk -F'|' -v p="$(echo "$prefix" | tr 'A-Z' 'a-z')" 'tolower(substr($3, 1, length(p))) == p { print NR, $3; exit }' "$work/records.txt")
top_row=${match%% *}
expected=${match#* }
click $search_x $top_y
xdotool type --delay 50 "$(echo "$prefix" | tr 'A-Z' 'a-z')"
got=$(copied $col2_x $row1_y)
[ "$got" = "$expected" ] || fail "search for '$prefix' shows '$got' on top, expected '$expected'"
shot 01-search
echo "ok: typing '$prefix' brings $expected to the top, and a right-click copies it"

# A click on the date header sorts the records on it. The first row shown keeps its number, so it now
# holds the date of that rank in ascending order.
step "the sort by a header click"
expected=$(LC_ALL=C awk -F'|' '{ print $2 }' "$work/records.txt" | LC_ALL=C sort | sed -n "${top_row}p")
click $col1_x $header_y
xdotool mousemove $((wx + 400)) $((wy + 200))
date=$(copied $col1_x $row1_y)
[ "$date" = "$expected" ] || fail "after sorting on the date the first row holds '$date', expected '$expected'"
# The header cell is copied too.
got=$(copied $col1_x $header_y)
[ "$got" = "Дата приема" ] || fail "a right-click on the header copied '$got'"
shot 02-sorted
echo "ok: a header click sorts on the date (row $top_row, still the first shown, holds $date); header cells copy"

# Nothing was edited: the close asks nothing, removes the working folder and ends with 0.
step "the close without edits"
timeout -k 5 30 python3 "$here/close_window.py" "$win"
wait_exit "closed without edits"
left=("$temp"/Tmp*/)
[ "${#left[@]}" -eq 0 ] || fail "working folders left: ${left[*]}"
echo "ok: closing without edits removes the working folder"

# The edits: "X7" in the first record's first cell, and Cyrillic (with ё) in its fourth, "Вид РПО".
# The file must then hold exactly these, in Windows-1251, and nothing else changed.
cyrillic="Щука ёж"
cp "$source_dir/examples/DEMO.12F" "$folder/DEMO.12F"
LC_ALL=C awk -v kind="$(printf '%s' "$cyrillic" | iconv -f UTF-8 -t CP1251)" \
  'BEGIN { RS = "\r\n"; ORS = "\r\n"; FS = OFS = "|" } NR == 2 { $1 = "X7"; $4 = kind } { print }' \
  "$folder/DEMO.12F" > "$work/expected.12F"
cmp -s "$folder/DEMO.12F" "$work/expected.12F" && fail "the expected file equals the sample"

# A click on the current cell (the first record's first) opens its editor with the text selected:
# typing right away replaces it; Return stores it. Three cells to the right, typing opens the editor
# in place of the text. Each edit is read back before the keyboard layout changes: a key still waiting
# in the program's queue would otherwise be read in the other layout.
edit_cells() {
  local got
  window_origin
  click $col0_x $row1_y
  xdotool type --delay 50 "X7"
  xdotool key Return
  got=$(copied $col0_x $row1_y)
  [ "$got" = "X7" ] || fail "the Latin edit did not reach the table (its cell copied '$got')"
  xdotool key Right Right Right
  kbd ru
  xdotool type --delay 120 "$cyrillic"
  xdotool key Return
  got=$(copied $col3_x $row1_y)
  kbd us
  [ "$got" = "$cyrillic" ] || fail "the Cyrillic edit did not reach the table whole (its cell copied '$got')"
}
file_is_expected() { cmp -s "$folder/DEMO.12F" "$work/expected.12F"; }
# The close question of process $pid, or nothing.
question_box() {
  xdotool search --all --onlyvisible --pid "$pid" --name '^Внемание!$' 2>/dev/null | head -n 1 || true
}
question_shown() { box=$(question_box) && [ -n "$box" ]; }
question_gone() { [ -z "$(question_box)" ]; }
# The box has the keyboard: the X focus is on it (the Qt program sets it), or the focus follows the
# pointer (Wine without a window manager leaves it so) and the pointer is over the box.
box_has_focus() {
  local focus WINDOW=""
  focus=$(xdotool getwindowfocus -f 2>/dev/null) || return 1
  [ "$focus" = "$box" ] && return 0
  [ "$focus" = 1 ] || return 1
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep '^WINDOW=')"
  [ "$WINDOW" = "$box" ]
}
# Asks the window to close, as a window manager's close button does, and answers the question with
# keys: Return (Да, the default), Escape (Отмена), or Tab and space (Нет: the focus moves from Да to
# it). The mnemonic Н works for the Qt box but not for Wine's, either alone or with Alt.
# Without a window manager nothing gives the box the keyboard but a click (near its corner), and a
# loaded program takes its time to follow it: the keys are sent once the box has the focus, else they
# go to the window below and are lost. The answer is made again (up to three times) only while the
# box is still there 30 s later (a loaded Wine has been seen to drop a key sent to its box).
close_answering() {
  local box="" geometry bx by try
  timeout -k 5 30 python3 "$here/close_window.py" "$win"
  wait_for 60 "the close asked no question" question_shown
  sleep 0.5
  shot "$2"
  for try in 1 2 3; do
    geometry=$(xwininfo -id "$box") || fail "the question's window $box went before it was answered"
    bx=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$geometry")
    by=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$geometry")
    xdotool mousemove $((bx + 6)) $((by + 6)) click 1
    wait_for 30 "the question did not take the focus after a click on it" box_has_focus
    case "$1" in
      yes) xdotool key Return ;;
      cancel) xdotool key Escape ;;
      no)
        xdotool key Tab
        sleep 0.3
        xdotool key space
        ;;
    esac
    poll 30 question_gone && return 0
    echo "note: the question is still there 30 s after the answer '$1' (try $try)" >&2
  done
  fail "the question stayed after three answers '$1'"
}

# Edited and saved with the save button: the file holds the edits. The changed flag stays after a save
# into a plain file, so the close asks. Cancel keeps the window; another edit and No close it without
# saving that edit; the working folder goes.
step "Latin and Cyrillic edits saved with the save button"
launch "${run[@]}" "$(path_arg "$folder/DEMO.12F")" || fail "the window did not appear for the edit"
edit_cells
shot 03-edited
click $save_x $top_y
wait_for 60 "the file saved with the save button differs from the expected bytes" file_is_expected
echo "ok: Latin and Cyrillic edits are saved byte for byte with the save button"
step "the close question, Cancel"
close_answering cancel 04-question
step "the window after Cancel"
got=$(copied $col0_x $row1_y)
[ "$got" = "X7" ] || fail "after Cancel the window does not answer as before (a right-click copied '$got')"
kill -0 "$pid" 2>/dev/null || fail "the program ended after Cancel"
[ -n "$(main_window)" ] || fail "the window went after Cancel"
open_folders=("$temp"/Tmp*/)
[ "${#open_folders[@]}" -eq 1 ] || fail "the working folder went after Cancel"
echo "ok: Cancel keeps the window and its working folder"
# Another edit, in the second record, which No must leave out of the file.
step "another edit, then the close question, No"
click $col0_x $row2_y
sleep 0.6
xdotool type --delay 50 "Y8"
xdotool key Return
got=$(copied $col0_x $row2_y)
[ "$got" = "Y8" ] || fail "the second edit did not reach the table (its cell copied '$got')"
close_answering no 05-question-no
wait_exit "answered No"
cmp -s "$folder/DEMO.12F" "$work/expected.12F" || fail "No changed the file"
left=("$temp"/Tmp*/)
[ "${#left[@]}" -eq 0 ] || fail "working folders left after No: ${left[*]}"
echo "ok: No closes the window without saving, and removes the working folder"

# Edited, not saved, closed with Yes: the close saves the edits.
step "edits, then the close question, Yes"
cp "$source_dir/examples/DEMO.12F" "$folder/DEMO.12F"
launch "${run[@]}" "$(path_arg "$folder/DEMO.12F")" || fail "the window did not appear for the edit"
edit_cells
close_answering yes 06-question-yes
wait_exit "answered Yes"
cmp -s "$folder/DEMO.12F" "$work/expected.12F" || fail "the file saved at the close differs from the expected bytes"
left=("$temp"/Tmp*/)
[ "${#left[@]}" -eq 0 ] || fail "working folders left after Yes: ${left[*]}"
echo "ok: Yes at the close saves the edits byte for byte"

# An archive, edited and saved with the save button, then closed: its entry holds exactly the edits;
# the packing went into that archive, nowhere else. On Linux it is opened by a relative path from its
# own folder; on Windows by its full path, with blanks and Cyrillic.
step "an archive edited and saved into itself"
entry_is_expected() {
  timeout -k 5 60 7zz e -so "$folder/DEMO.13F" DEMO.13F > "$work/entry" 2>/dev/null && cmp -s "$work/entry" "$work/expected.12F"
}
cp "$source_dir/examples/DEMO.13F" "$folder/DEMO.13F"
rm -rf "$temp"/Tmp*
if [ "$windows" = 1 ]; then
  launch "${run[@]}" "$(path_arg "$folder/DEMO.13F")" || fail "the window did not appear for the archive"
else
  pushd "$folder" >/dev/null
  launch "${run[@]}" DEMO.13F || fail "the window did not appear for the relative archive"
  popd >/dev/null
fi
edit_cells
click $save_x $top_y
wait_for 90 "the archive's entry differs from the expected bytes" entry_is_expected
# The packing has ended and cleared the changed flag (the window looks at it five times a second): the
# close asks nothing.
sleep 0.5
step "the close after the packing"
timeout -k 5 30 python3 "$here/close_window.py" "$win"
wait_exit "closed after the packing"
entry_is_expected || fail "the archive's entry differs from the expected bytes after the close"
stray=$(find "$(dirname "$program")" "$work" -name 'DEMO.13F' -newer "$work/expected.12F" ! -path "$folder/DEMO.13F")
[ -z "$stray" ] || fail "the packing wrote elsewhere: $stray"
left=("$temp"/Tmp*/)
[ "${#left[@]}" -eq 0 ] || fail "working folders left: ${left[*]}"
echo "ok: an archive is saved into itself byte for byte, and the close asks nothing after the packing"

echo "e2e: all checks passed"
