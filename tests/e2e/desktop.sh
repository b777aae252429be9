#!/usr/bin/env bash
# The real program on a desktop with a reparenting window manager (openbox), in a real X server (run
# it under tests/e2e/on_xvfb.sh):  desktop.sh <rpoview binary> <version>
# Checks the window's outer size and place against the placement rule worked out here, the narrowest
# window, arguments that look like toolkit options, and editing inside a value.
# Every wait is bounded, the whole run by RPOVIEW_E2E_LIMIT seconds (default 240); a failure names its
# step, and its screenshot gets a new temporary name.
set -euo pipefail
program=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/bounded.sh"
source "$here/launch.sh"
time_limit "${RPOVIEW_E2E_LIMIT:-240}"

work=$(mktemp -d)
openbox_pid=""
pid=""
cleanup() {
  trap - ERR
  set +e
  bounded_stop
  stop_program
  if [ -n "$openbox_pid" ]; then kill "$openbox_pid" 2>/dev/null; wait "$openbox_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/files" "$work/temp" "$work/data"
export TMPDIR="$work/temp" XDG_DATA_HOME="$work/data"

step "the window manager"
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
openbox_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for 60 "openbox did not start" openbox_ready
supported=$(xprop -root _NET_SUPPORTED)

read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w, h }')

# Starts the program in the folder of the files and waits for its visible main window, framed by the
# window manager.
launch_err="$work/stderr"
framed() { xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }
start() {
  launch env --chdir="$work/files" "$program" "$@" || fail "no window for: $*"
  wait_for 60 "the window manager did not frame the window for: $*" framed
}
stop() { stop_program; }

# The frame (left right top bottom) and the client area (x y width height) of window $win, and the
# outer window's place and size. Returns 1, with the reason in mismatch, while the window manager has
# not yet wrapped the client in its frame (a loaded machine takes a while).
measure() {
  local extents geometry w=$win parent root
  extents=$(xprop -id "$win" _NET_FRAME_EXTENTS) || { mismatch="no frame extents"; return 1; }
  read -r fl fr ft fb < <(sed 's/.*= //; s/,//g' <<<"$extents")
  geometry=$(xwininfo -id "$win") || { mismatch="the window is gone"; return 1; }
  eval "$(awk '/Absolute upper-left X/ { print "cx=" $4 } /Absolute upper-left Y/ { print "cy=" $4 }
               /^  Width:/ { print "cw=" $2 } /^  Height:/ { print "ch=" $2 }' <<<"$geometry")"
  # The outer window: the client's ancestor just below the root; its size must agree with the extents.
  while :; do
    geometry=$(xwininfo -children -id "$w") || { mismatch="the window is gone"; return 1; }
    parent=$(awk '/Parent window id/ { print $4 }' <<<"$geometry")
    root=$(awk '/Root window id/ { print $4 }' <<<"$geometry")
    [ "$parent" = "$root" ] && break
    w=$parent
  done
  geometry=$(xwininfo -id "$w") || { mismatch="the frame window is gone"; return 1; }
  eval "$(awk '/Absolute upper-left X/ { print "ox=" $4 } /Absolute upper-left Y/ { print "oy=" $4 }
               /^  Width:/ { print "ow=" $2 } /^  Height:/ { print "oh=" $2 }
               /Border width/ { print "ob=" $3 }' <<<"$geometry")"
  ox=$((ox - ob)); oy=$((oy - ob)); ow=$((ow + 2 * ob)); oh=$((oh + 2 * ob))
  if ! { [ "$ox" -eq $((cx - fl)) ] && [ "$oy" -eq $((cy - ft)) ] && [ "$ow" -eq $((cw + fl + fr)) ] &&
         [ "$oh" -eq $((ch + ft + fb)) ]; }; then
    mismatch="frame window $ox,$oy ${ow}x$oh does not wrap the client $cx,$cy ${cw}x$ch with $fl $fr $ft $fb"
    return 1
  fi
}
measured() { measure || fail "$mismatch"; }

# The placement rule, worked out here: the columns' widths plus one each, plus 15; at least the
# narrowest window (450 client pixels) with the frame; at most the screen; centred; Top from the outer height.
expect_placement() {
  local total=0 w
  for w in "$@"; do total=$((total + w + 1)); done
  ew=$((total + 15))
  [ "$ew" -lt $((450 + fl + fr)) ] && ew=$((450 + fl + fr))
  [ "$ew" -gt "$screen_w" ] && ew=$screen_w
  eh=$((405 + ft + fb))
  ex=$((screen_w / 2 - ew / 2))
  ey=$(awk -v h="$screen_h" -v oh="$eh" 'BEGIN { printf "%d", int(h / 2) - oh / 1.5 }')
}
# The window where the rule puts it, or the reason in mismatch.
placed() {
  measure || return 1
  expect_placement "$@"
  if [ "$fl$fr$ft$fb" = "0000" ]; then mismatch="the window has no frame"; return 1; fi
  if [ "$ow $oh $ox $oy" != "$ew $eh $ex $ey" ]; then
    mismatch="outer ${ow}x$oh at ($ox, $oy), expected ${ew}x$eh at ($ex, $ey)"
    return 1
  fi
  if [ "$ch" -ne 405 ]; then mismatch="client height $ch"; return 1; fi
}
# Waits up to 30 s for the window to be where the rule puts it (the window manager and a window placed
# again once shown take their time on a loaded machine), then requires it to stay there.
check_placement() {
  local what=$1 mismatch=""
  shift
  poll 30 placed "$@" || fail "$what: $mismatch"
  sleep 0.5
  placed "$@" || fail "$what: it moved after it was placed: $mismatch"
  echo "ok: $what: outer ${ow}x$oh at ($ox, $oy), frame $fl $fr $ft $fb"
}

x40=$(printf 'x%.0s' $(seq 1 40))
x200=$(printf 'x%.0s' $(seq 1 200))
# Inner fields count 8 pixels a character, the last one 6; at least 15. A column no record widens keeps 10.
printf 'a|b|c\r\n%s|1234567890|12345\r\n' "$x40$x40" > "$work/files/W.12F"        # 640 80 30
printf 'a|b|c\r\n%s|%s|12\r\n' "$x200" "$x200" > "$work/files/WIDE.12F"           # 1600 1600 15
printf 'header\r\n' > "$work/files/H.12F"                                          # 10

step "the placement"
start W.12F
check_placement "columns that fit" 640 80 30
stop
start WIDE.12F
check_placement "columns wider than the screen" 1600 1600 15
[ "$ox" -eq 0 ] || fail "a window as wide as the screen starts at $ox"
stop
start H.12F
check_placement "a header-only file" 10
# The user cannot make it narrower than the narrowest window either. It is widened first, so that the narrowing
# is seen to be handled: the width then changes.
step "the narrowest window"
client_width_is() { measure && [ "$cw" -eq "$1" ]; }
xdotool windowsize "$win" 600 300
wait_for 30 "resized to 600 pixels, the client area did not follow" client_width_is 600
xdotool windowsize "$win" 120 300
poll 30 eval '! client_width_is 600' || fail "resized to 120 pixels, the client area stays 600 wide"
sleep 0.5
measured
[ "$cw" -eq 450 ] || fail "resized to 120 pixels, the client area is $cw wide"
echo "ok: the narrowest window keeps 450 client pixels"
stop

# A window manager that does not offer the frame request: the window is placed again once shown.
step "the placement without the frame request"
without=$(echo "$supported" | sed 's/^[^=]*= //; s/ //g; s/,_NET_REQUEST_FRAME_EXTENTS//; s/^_NET_REQUEST_FRAME_EXTENTS,//')
xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED "$without"
xprop -root _NET_SUPPORTED | grep -q _NET_REQUEST_FRAME_EXTENTS && fail "could not withdraw the frame request"
start W.12F
check_placement "columns that fit, the frame known only once shown" 640 80 30
stop
xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED "$(echo "$supported" | sed 's/^[^=]*= //; s/ //g')"

# Arguments that the toolkit would take for its own options belong to the path.
step "arguments that look like the toolkit's options"
# The first is as wide as W.12F, wider than the narrowest window: its left half and its mirror image
# differ where the layout is looked at.
printf 'a|b|c\r\n%s|1234567890|12345\r\n' "$x40" > "$work/files/a -reverse b.12F"
printf 'a|b|c\r\n1|2|3\r\n' > "$work/files/-platform offscreen q.12F"
printf 'a|b|c\r\n1|2|3\r\n' > "$work/files/-style s.12F"
for args in "a -reverse b.12F" "-platform offscreen q.12F" "-style s.12F"; do
  # shellcheck disable=SC2086  # split as a shell splits a command line
  start $args
  title=$(xdotool getwindowname "$win")
  [ "$title" = "Просмотровщик файлов РПО $version $args" ] || fail "caption '$title' for the arguments '$args'"
  if [ "$args" = "a -reverse b.12F" ]; then
    # Not mirrored: the search box (client x 98 to 244) is white, the place a mirrored one would take is
    # not. Looked at until the window has been painted, up to 30 s.
    measured
    search_box_left() {
      import -window "$win" "$work/window.png" || return 1
      left=$(timeout 30 convert "$work/window.png" -format '%[hex:u.p{170,10}]' info:) || return 1
      mirrored=$(timeout 30 convert "$work/window.png" -format "%[hex:u.p{$((cw - 170)),10}]" info:) || return 1
      [ "$left" = FFFFFF ]
    }
    left="" mirrored=""
    poll 30 search_box_left || true
    [ "$left" = FFFFFF ] && [ "$mirrored" != FFFFFF ] || fail "the layout looks mirrored ($left, $mirrored)"
  fi
  echo "ok: '$args' opens the file of that name"
  stop
done

# A file name that is not UTF-8 (Windows-1251 bytes) reaches the system unchanged.
step "a file named in Windows-1251"
name=$(printf '\xcf\xf0\xe8\xec\xe5\xf0.12F')
printf 'a|b|c\r\n1|2|3\r\n' > "$work/files/$name"
start "$name"
ls "$TMPDIR"/Tmp*/"$name" > /dev/null 2>&1 || fail "no working copy of the file named in Windows-1251"
echo "ok: a file named in Windows-1251 opens"
stop

# Correcting one character inside a value: End, Left five times, BackSpace, 8. The keys and the save
# button's click are handled in order; the file is waited for.
step "editing inside values"
printf 'Дата|Вид|ШПИ\r\n18.07.2026|простое|RA111\r\n' | iconv -f UTF-8 -t CP1251 > "$work/files/E.12F"
printf 'Дата|Вид|ШПИ\r\n18.08.2026|простое|XYZRA111\r\n' | iconv -f UTF-8 -t CP1251 > "$work/expected.12F"
start E.12F
poll 30 measure || fail "$mismatch"
# The first record's date (client 40, 52, below the header row); the identifier two columns on.
xdotool mousemove $((cx + 40)) $((cy + 52)) click 1
sleep 0.2
xdotool key F2 End Left Left Left Left Left BackSpace 8 Return
sleep 0.2
xdotool key Right Right F2 Home X Y Z Return
sleep 0.3
xdotool mousemove $((cx + 314)) $((cy + 10)) click 1  # the save button
saved_as_expected() { cmp -s "$work/files/E.12F" "$work/expected.12F"; }
poll 60 saved_as_expected ||
  fail "the saved file holds '$(iconv -f CP1251 -t UTF-8 < "$work/files/E.12F" | tr -d '\r' | tail -n 1)'"
echo "ok: characters corrected inside values are saved as typed"
stop

echo "desktop: all checks passed"
