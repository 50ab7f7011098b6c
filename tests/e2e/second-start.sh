#!/usr/bin/env bash
# A second start in the directory where a copy already runs, with the real program under
# Xvfb + openbox: the second start hands its command line over and ends with status 0, the
# first window comes to the front and shows the search, and the lexicon file is not touched.
# A first copy that does not answer (stopped) cannot take it: the second start then shows the
# written message with its reason and ends with status 1, the file still untouched.
# Usage: second-start.sh /path/to/quendra /path/to/lexicon.tsv
set -uo pipefail
QUENDRA="$(realpath "$1")"
export E2E_ROWS=$(grep -c . "$2")
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/desktop.sh"
E2E_TMP=$(mktemp -d)
e2e_start_display
export QUENDRA_CONFIG="$HERE/../offline.ini"  # loopback only
unset QT_QPA_PLATFORM
# The socket lives here: this test's copies meet only each other.
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$E2E_TMP/work"
eval "$(dbus-launch --sh-syntax)" || e2e_fail "dbus-launch failed"
E2E_PIDS="$DBUS_SESSION_BUS_PID"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
sleep 1

(cd "$E2E_TMP/work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$QUENDRA") >"$E2E_TMP/log" 2>&1 &
PID=$!
E2E_PIDS="$E2E_PIDS $PID"
WIN=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "main window did not appear"
DB="$E2E_TMP/work/Quendra.db"
stamp() { stat -c '%i %s %Y %Z' "$DB"; md5sum <"$DB"; }
before=$(stamp)

# The first window out of sight, then the second start with a search.
xdotool windowminimize --sync "$WIN" 2>/dev/null || xdotool windowminimize "$WIN"
e2e_wait_gone "^ Quendra:$" 10 || e2e_fail "the window did not go out of sight"
sleep 1.1  # a write would show in the times
(cd "$E2E_TMP/work" && timeout 20 "$QUENDRA" --forgiving "JOG") >"$E2E_TMP/second" 2>&1
status=$?
[ "$status" -eq 0 ] || e2e_fail "the second start ended with status $status: $(cat "$E2E_TMP/second")"
e2e_ok "the second start ends with status 0"
e2e_wait_window "^ Quendra:$" 10 >/dev/null || e2e_fail "the first window did not come back"
for _ in $(seq 1 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$WIN" ] && break; sleep 0.1; done
[ "$(xdotool getactivewindow 2>/dev/null)" = "$WIN" ] || e2e_fail "the first window is not the active one"
e2e_ok "the first window comes to the front"

/usr/bin/python3 - <<'PY' || e2e_fail "the first window does not show the search"
import sys, time
import pyatspi

def walk(node, out):
    out.append(node)
    if node.getRole() != pyatspi.ROLE_TABLE:
        for child in node:
            if child is not None:
                walk(child, out)
    return out

app = None
for _ in range(100):
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and any(w is not None and w.name == " Quendra:" for w in a):
            app = a
    if app:
        break
    time.sleep(0.1)
if not app:
    print("FAIL: the program is not on the accessibility bus"); sys.exit(1)
objs = walk(app, [])
edit = [o for o in objs if o.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and o.name == "Keresendő kifejezés:"]
box = [o for o in objs if o.getRole() == pyatspi.ROLE_CHECK_BOX]
caption = [o for o in objs if o.getRole() == pyatspi.ROLE_LABEL and o.name == "Keresés eredménye /találat/:"]
grid = [o for o in objs if o.getRole() == pyatspi.ROLE_TABLE and o.name == "Lexikon"]
ok = True
def check(good, what):
    global ok
    print(("ok - " if good else "FAIL: ") + what)
    ok = ok and good
check(len(edit) == 1 and edit[0].queryText().getText(0, -1) == "JOG", "the search box holds the handed text")
check(len(box) == 1 and box[0].getState().contains(pyatspi.STATE_CHECKED), "the forgiving mode is on")
counts = [o for o in objs if o.getRole() == pyatspi.ROLE_LABEL and caption and any(
    r.getRelationType() == pyatspi.RELATION_LABELLED_BY and r.getTarget(0) == caption[0] for r in o.getRelationSet())]
n = int(counts[0].name) if counts and counts[0].name.isdigit() else -1
import os
check(0 < n < int(os.environ["E2E_ROWS"]), f"the hit count is that of a search ({n})")
check(len(grid) == 1 and grid[0].getState().contains(pyatspi.STATE_SHOWING), "the grid's page is shown")
check(len(grid) == 1 and grid[0].queryTable().nRows == n, "the grid lists the hits")
sys.exit(0 if ok else 1)
PY
e2e_ok "the first window shows the search"
[ "$(stamp)" = "$before" ] || e2e_fail "the lexicon file was touched by the second start"
e2e_ok "the lexicon file is untouched"

# The desktop action: the word selected anywhere (the primary selection) is searched by the
# running copy through quendra-selection.
mkdir -p "$E2E_TMP/bin"
ln -s "$QUENDRA" "$E2E_TMP/bin/quendra"
printf 'codex' | xclip -selection primary -i || e2e_fail "xclip cannot set the selection"
sleep 0.3
(cd "$E2E_TMP/work" && PATH="$E2E_TMP/bin:$PATH" timeout 20 sh "$HERE/../../resources/desktop/quendra-selection") \
  >"$E2E_TMP/selection" 2>&1 || e2e_fail "quendra-selection failed: $(cat "$E2E_TMP/selection")"
/usr/bin/python3 - <<'PY' || e2e_fail "the selected word was not searched"
import sys, time
import pyatspi
def walk(node, out):
    out.append(node)
    if node.getRole() != pyatspi.ROLE_TABLE:
        for child in node:
            if child is not None:
                walk(child, out)
    return out
for _ in range(50):
    apps = [a for a in pyatspi.Registry.getDesktop(0) if a is not None and any(w is not None and w.name == " Quendra:" for w in a)]
    edit = [o for a in apps for o in walk(a, []) if o.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and o.name == "Keresendő kifejezés:"]
    if edit and edit[0].queryText().getText(0, -1) == "codex":
        print("ok - the search box holds the selected word"); sys.exit(0)
    time.sleep(0.1)
print("FAIL: the search box does not hold the selected word"); sys.exit(1)
PY
[ "$(stamp)" = "$before" ] || e2e_fail "the lexicon file was touched by the desktop action"
e2e_ok "the desktop action searches the selected word in the running copy"

# A copy that cannot answer: the written message, its reason, status 1.
kill -STOP "$PID"
(cd "$E2E_TMP/work" && exec "$QUENDRA" jog) >"$E2E_TMP/third" 2>&1 &
third=$!
E2E_PIDS="$E2E_PIDS $third"
msg=$(e2e_wait_window "^Quendra$" 20) || { kill -CONT "$PID"; e2e_fail "no message for a start that reaches no copy"; }
e2e_focus "$msg"
xdotool key Return
e2e_wait_exit "$third" 10 || { kill -CONT "$PID"; e2e_fail "the third start did not end"; }
kill -CONT "$PID"
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "status $E2E_STATUS, expected 1"
grep -qF "Quendra: Hiba történt - 2 !" "$E2E_TMP/third" || e2e_fail "not the written message: $(cat "$E2E_TMP/third")"
[ "$(stamp)" = "$before" ] || e2e_fail "the lexicon file was touched by the start that found it locked"
e2e_ok "a start that reaches no copy shows the written message; the file is untouched"

e2e_focus "$WIN"
xdotool key ctrl+q
box=$(e2e_wait_window "^Figyelem:$" 10) || e2e_fail "no exit question at the end"
e2e_focus "$box"
xdotool key Return
e2e_wait_exit "$PID" 10 || e2e_fail "did not end"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
