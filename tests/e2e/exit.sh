#!/usr/bin/env bash
# The real program under Xvfb: it writes out its lexicon, ends only after the question, removes
# its file on Yes, and keeps a second copy in the same directory off its file.
# Usage: exit.sh /path/to/quendra /path/to/lexicon.tsv
set -uo pipefail
QUENDRA="$(realpath "$1")"
ROWS=$(grep -c . "$2")
source "$(dirname "$0")/desktop.sh"

E2E_TMP=$(mktemp -d)
e2e_start_display
export QUENDRA_CONFIG="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/offline.ini"  # loopback only
unset QT_QPA_PLATFORM

start() {  # start in $E2E_TMP/work, wait for the main window
  (cd "$E2E_TMP/work" && exec "$QUENDRA") >"$E2E_TMP/log.$1" 2>&1 &
  PID=$!
  E2E_PIDS="${E2E_PIDS:-} $PID"
  WIN=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "main window did not appear ($1)"
}

check_db() {
  local f="$E2E_TMP/work/Quendra.db" n
  [ -f "$f" ] || e2e_fail "Quendra.db missing while running"
  n=$(sqlite3 -readonly "$f" "SELECT COUNT(*) FROM Data" 2>&1) || e2e_fail "Quendra.db is not a database: $n"
  [ "$n" = "$ROWS" ] || e2e_fail "Quendra.db has $n rows, expected $ROWS"
}

answer() {  # answer the exit question with a key (Return = Igen, n = Nem)
  local box
  box=$(e2e_wait_window "^Figyelem:$" 10) || e2e_fail "exit question did not appear"
  e2e_focus "$box"
  e2e_shot "question"
  xdotool key "$1"
  e2e_wait_gone "^Figyelem:$" 10 || e2e_fail "exit question stayed open after $1"
}

expect_clean_exit() {
  e2e_wait_exit "$PID" 10 || e2e_fail "program did not end after Igen"
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
  [ -z "$(ls -A "$E2E_TMP/work")" ] || e2e_fail "left behind: $(ls -A "$E2E_TMP/work")"
}

mkdir -p "$E2E_TMP/work"

# 1-2: close box / Alt+F4, No then Yes.
start alt-f4
check_db
e2e_shot "main"
e2e_focus "$WIN"
xdotool key alt+F4
answer n
sleep 0.5
kill -0 "$PID" 2>/dev/null || e2e_fail "program ended after Nem"
check_db
e2e_focus "$WIN"
xdotool key alt+F4
answer Return
expect_clean_exit
e2e_ok "Alt+F4: Nem keeps running, Igen ends with status 0 and removes Quendra.db"

# 3: the menu item "Kilépés" (last item of the only menu).
start menu
e2e_focus "$WIN"
xdotool mousemove --window "$WIN" 30 10 click 1
sleep 0.5
e2e_shot "menu"
xdotool key Up Return
answer n
sleep 0.5
kill -0 "$PID" 2>/dev/null || e2e_fail "program ended after Nem (menu)"
xdotool mousemove --window "$WIN" 30 10 click 1
sleep 0.5
xdotool key Up Return
answer Return
expect_clean_exit
e2e_ok "Kilépés: the same question, the same clean end"

# 4: a second copy in the same directory hands its start to the first and ends with status 0,
#    without a message and without touching the file; a copy that cannot reach the first (it is
#    stopped) is refused with the message. The first is not disturbed either way.
start first
FIRST=$PID
FIRST_WIN=$WIN
SUM=$(md5sum < "$E2E_TMP/work/Quendra.db")
(cd "$E2E_TMP/work" && timeout 20 "$QUENDRA") >"$E2E_TMP/log.second" 2>&1
status=$?
[ "$status" -eq 0 ] || e2e_fail "second copy ended with status $status: $(cat "$E2E_TMP/log.second")"
xdotool search --onlyvisible --name "^Quendra$" >/dev/null 2>&1 && e2e_fail "second copy showed a message"
[ "$(md5sum < "$E2E_TMP/work/Quendra.db")" = "$SUM" ] || e2e_fail "second copy changed the first copy's file"
kill -STOP "$FIRST"
(cd "$E2E_TMP/work" && exec "$QUENDRA") >"$E2E_TMP/log.third" 2>&1 &
SECOND=$!
E2E_PIDS="$E2E_PIDS $SECOND"
BOX=$(e2e_wait_window "^Quendra$" 20) || { kill -CONT "$FIRST"; e2e_fail "a copy that reached no other showed no message"; }
e2e_shot "second-copy"
e2e_focus "$BOX"
xdotool key Return
PID=$SECOND
e2e_wait_exit "$SECOND" 10 || { kill -CONT "$FIRST"; e2e_fail "the refused copy did not end"; }
kill -CONT "$FIRST"
[ "$E2E_STATUS" -ne 0 ] || e2e_fail "the refused copy reported success"
[ "$(md5sum < "$E2E_TMP/work/Quendra.db")" = "$SUM" ] || e2e_fail "the refused copy changed the first copy's file"
kill -0 "$FIRST" 2>/dev/null || e2e_fail "first copy died"
check_db
PID=$FIRST
e2e_focus "$FIRST_WIN"
xdotool key alt+F4
answer Return
expect_clean_exit
e2e_ok "second copy handed over (status 0), one that reached none refused with a message; the first copy worked on and cleaned up"

# 5: the file moved away while the program runs and another file put under its name: Igen ends
# the program and leaves the other file alone.
start replaced
mv "$E2E_TMP/work/Quendra.db" "$E2E_TMP/moved.db"
printf 'a felhasználó másik fájlja\n' >"$E2E_TMP/work/Quendra.db"
cp "$E2E_TMP/work/Quendra.db" "$E2E_TMP/other.expected"
e2e_focus "$WIN"
xdotool key alt+F4
answer Return
e2e_wait_exit "$PID" 10 || e2e_fail "program did not end after Igen (file replaced)"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS (file replaced)"
cmp -s "$E2E_TMP/work/Quendra.db" "$E2E_TMP/other.expected" || e2e_fail "the file put under the name was removed or changed"
rm -f "$E2E_TMP/work/Quendra.db"
e2e_ok "file replaced while running: Igen leaves the other file alone"
