#!/usr/bin/env bash
# Endings that do not come through the window, with the real program under Xvfb: SIGTERM,
# SIGHUP and SIGINT (also while the exit question is open) end it through its exit order with
# 128 + the signal's number, and a lost display (xdotool windowkill; the X server gone, as at a
# logout) ends it; each time Quendra.db is gone. SIGKILL leaves the file, and the next start
# works over it.
# Usage: endings.sh /path/to/quendra
set -uo pipefail
QUENDRA="$(realpath "$1")"
source "$(dirname "$0")/desktop.sh"

E2E_TMP=$(mktemp -d)
e2e_start_display
export QUENDRA_CONFIG="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/offline.ini"  # loopback only
unset QT_QPA_PLATFORM
mkdir -p "$E2E_TMP/work"

start() {  # start in $E2E_TMP/work, wait for the main window and the written lexicon
  (cd "$E2E_TMP/work" && exec "$QUENDRA") >"$E2E_TMP/log.$1" 2>&1 &
  PID=$!
  E2E_PIDS="${E2E_PIDS:-} $PID"
  WIN=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "main window did not appear ($1)"
  [ -f "$E2E_TMP/work/Quendra.db" ] || e2e_fail "no Quendra.db while running ($1)"
}

expect_gone() {  # expect_gone NAME STATUS
  e2e_wait_exit "$PID" 10 || e2e_fail "$1: the program did not end"
  [ "$E2E_STATUS" -eq "$2" ] || e2e_fail "$1: exit status $E2E_STATUS, expected $2: $(cat "$E2E_TMP/log.$1")"
  [ -z "$(ls -A "$E2E_TMP/work")" ] || e2e_fail "$1: left behind: $(ls -A "$E2E_TMP/work")"
}

for sig in TERM HUP INT; do
  start "$sig"
  kill -s "$sig" "$PID"
  expect_gone "$sig" $((128 + $(kill -l "$sig")))
  e2e_ok "SIG$sig: ended with status $((128 + $(kill -l "$sig"))), Quendra.db removed"
done

# A signal while the exit question is open: no answer is given, the program still ends cleanly.
start question
e2e_focus "$WIN"
xdotool key alt+F4
e2e_wait_window "^Figyelem:$" 10 >/dev/null || e2e_fail "exit question did not appear"
kill -s TERM "$PID"
expect_gone question 143
e2e_ok "SIGTERM with the exit question open: ended, Quendra.db removed"

# The display drops the program's connection (what a logout does to it).
start windowkill
xdotool windowkill "$WIN"
expect_gone windowkill 1
grep -q "X11 connection broke" "$E2E_TMP/log.windowkill" || e2e_fail "windowkill: not a lost display: $(cat "$E2E_TMP/log.windowkill")"
e2e_ok "lost display (xdotool windowkill): ended, Quendra.db removed"

# SIGKILL cannot be handled: the file stays, and the next start writes over it.
start killed
kill -s KILL "$PID"
wait "$PID" 2>/dev/null
[ -f "$E2E_TMP/work/Quendra.db" ] || e2e_fail "SIGKILL: the file vanished"
start after-kill
n=$(sqlite3 -readonly "$E2E_TMP/work/Quendra.db" "SELECT COUNT(*) FROM Data" 2>&1) || e2e_fail "not a database after the restart: $n"
kill -s TERM "$PID"
expect_gone after-kill 143
e2e_ok "SIGKILL: the file stays; the next start works over it and removes it at its end"

# The X server itself goes away. Last: the display is gone for good after it.
start server-gone
kill "$E2E_WM" 2>/dev/null
kill "$E2E_XVFB"
expect_gone server-gone 1
e2e_ok "X server gone: ended, Quendra.db removed"
