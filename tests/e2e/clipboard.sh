# Sourced by the end-to-end scripts, after bounded.sh: the X clipboard as the program's answer.
#
#   clipboard              prints the clipboard's text; fails when its owner did not answer in 5 s.
#                          xclip -o asks the owner and, unbounded, waits for ever on one that does not
#                          answer: Wine's clipboard manager, the owner after the Windows program has
#                          copied, now and then leaves a request unanswered until another X event
#                          reaches it (seen under load: a read that waited minutes was answered at
#                          once when a second read came). A read that is made again wakes it.
#   copied_at X Y          right-clicks the screen point X Y and prints what the program then put on the
#                          clipboard. The clipboard first holds a text of no cell; the program handles
#                          its events in order, so the answer also tells that everything sent before has
#                          been handled. Up to 90 s; the right-click is made again every
#                          copy_retry seconds while nothing came (default: never).
#
# The caller ends the stand-in owner in its cleanup: clipboard_owner holds its id while it runs.
clipboard_owner=""
clipboard_marker="no cell holds this"
copy_retry=${copy_retry:-0}

clipboard() {
  local status=0
  timeout -k 2 5 xclip -o -selection clipboard 2>/dev/null || status=$?
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "note: the clipboard's owner did not answer within 5 s" >&2
  fi
  return "$status"
}
clipboard_holds_marker() { [ "$(clipboard)" = "$clipboard_marker" ]; }
clipboard_release() {
  if [ -n "$clipboard_owner" ]; then
    kill "$clipboard_owner" 2>/dev/null || true
    wait "$clipboard_owner" 2>/dev/null || true
  fi
  clipboard_owner=""
}

copied_at() {
  local got="" next=0 end
  printf '%s' "$clipboard_marker" | command xclip -quiet -i -selection clipboard >/dev/null 2>&1 &
  clipboard_owner=$!
  if ! poll 30 clipboard_holds_marker; then
    clipboard_release
    fail "the clipboard did not take the stand-in text within 30 s"
  fi
  end=$((SECONDS + 90))
  while :; do
    if [ "$SECONDS" -ge "$next" ]; then
      xdotool mousemove "$1" "$2" click 3
      next=$((copy_retry > 0 ? SECONDS + copy_retry : end + 1))
    fi
    if got=$(clipboard) && [ "$got" != "$clipboard_marker" ]; then break; fi
    if [ "$SECONDS" -ge "$end" ]; then
      clipboard_release
      fail "a right-click at $1,$2 copied nothing within 90 s"
    fi
    sleep 0.1
  done
  clipboard_release
  printf '%s' "$got"
}
