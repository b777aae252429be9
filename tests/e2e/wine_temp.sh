# The Temp value of HKEY_CURRENT_USER\Environment in a Wine prefix (WINEPREFIX, else ~/.wine), which
# the Windows program reads for its working folders: pointed at a folder of the test's own for a run,
# and put back exactly as it was (name, type and data: a fresh prefix names it TEMP, REG_SZ; Windows
# has it REG_EXPAND_SZ).
#
# Sourced by e2e.sh (wine and fail must be defined):
#   wine_temp_point_at WINDOWS_PATH   saves the key, then sets Temp (under whatever case it has)
#   wine_temp_restore                 puts the saved key back and checks it, once
# Run directly, `wine_temp.sh restore` puts back what a run that was killed before its cleanup left
# (scripts/test-windows.sh does so before its tests).
#
# The key is saved to a file in the prefix before anything changes, and that file is removed only
# once the key is back as saved: a run killed at a time limit leaves it, and the next run (or
# test-windows.sh) restores from it first.

wine_temp_saved="${WINEPREFIX:-$HOME/.wine}/rpoview-e2e-environment.reg"
wine_temp_key='HKCU\Environment'
wine_temp_changed=0

# wine_reg ARGS...: Wine's reg, bounded, without its carriage returns.
wine_reg() {
  timeout -k 5 60 "$wine" reg "$@" </dev/null 2>/dev/null | tr -d '\r'
}

# Exports the key to FILE; a key that is not there is written as the word "absent".
wine_temp_export() {
  local file=$1
  rm -f "$file"
  if wine_reg query "$wine_temp_key" >/dev/null; then
    wine_reg export "$wine_temp_key" "$(wine_temp_windows_path "$file")" /y >/dev/null && [ -s "$file" ]
  else
    echo absent > "$file"
  fi
}
wine_temp_windows_path() {
  local p=$1
  printf 'Z:%s' "${p//\//\\}"
}

# Puts the key back from the saved file and checks it against a new export; removes the saved file
# only when they agree. Says what went wrong otherwise (and returns 1).
wine_temp_put_back() {
  local check="$wine_temp_saved.check"
  [ -f "$wine_temp_saved" ] || return 0
  if grep -qx absent "$wine_temp_saved"; then
    wine_reg delete "$wine_temp_key" /f >/dev/null || true
  else
    # The value we set is removed first (reg compares names without case): the import brings back
    # the key's values as saved, and a Temp that was not there stays away.
    wine_reg delete "$wine_temp_key" /v Temp /f >/dev/null || true
    wine_reg import "$(wine_temp_windows_path "$wine_temp_saved")" >/dev/null || true
  fi
  if wine_temp_export "$check" && cmp -s "$check" "$wine_temp_saved"; then
    rm -f "$check" "$wine_temp_saved"
    return 0
  fi
  rm -f "$check"
  echo "error: $wine_temp_key of $WINEPREFIX could not be put back as saved in $wine_temp_saved (kept for the next run)" >&2
  return 1
}

wine_temp_point_at() {
  local value=$1 got
  if [ -f "$wine_temp_saved" ]; then
    echo "note: an earlier run left $wine_temp_key changed; putting it back from $wine_temp_saved"
    wine_temp_put_back || fail "cannot put back $wine_temp_key from $wine_temp_saved"
  fi
  wine_temp_export "$wine_temp_saved.part" || fail "cannot save $wine_temp_key of the Wine prefix"
  mv "$wine_temp_saved.part" "$wine_temp_saved"
  wine_temp_changed=1
  wine_reg add "$wine_temp_key" /v Temp /t REG_SZ /d "$value" /f >/dev/null || fail "cannot set the Temp value"
  # Read back from an export (UTF-16, whatever the console's code page): "Temp"="Z:\\...".
  wine_temp_export "$wine_temp_saved.check" || fail "cannot read $wine_temp_key back"
  got=$(iconv -f UTF-16 -t UTF-8 "$wine_temp_saved.check" | tr -d '\r' | awk 'tolower(substr($0, 1, 7)) == "\"temp\"=" { print substr($0, 8) }')
  rm -f "$wine_temp_saved.check"
  [ "$got" = "\"${value//\\/\\\\}\"" ] || fail "the Temp value reads $got after setting it to '$value'"
}

wine_temp_restore() {
  [ "$wine_temp_changed" = 1 ] || return 0
  wine_temp_changed=0
  wine_temp_put_back
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  [ "${1:-}" = restore ] || { echo "usage: $0 restore" >&2; exit 2; }
  wine=${RPOVIEW_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
  if [ -f "$wine_temp_saved" ]; then
    echo "note: an earlier end-to-end run left $wine_temp_key changed; putting it back from $wine_temp_saved"
    wine_temp_put_back
  fi
fi
