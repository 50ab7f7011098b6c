#!/usr/bin/env bash
# The real program as a screen reader sees it: names, roles and relations over the
# accessibility bus, a search driven through it, the About links and the advertisement lines
# activated through their action, and the keyboard (Tab, Return, Space) on the About links.
# Usage: accessibility.sh /path/to/quendra /path/to/lexicon.tsv
set -uo pipefail
QUENDRA="$(realpath "$1")"
export E2E_ROWS=$(grep -c . "$2")
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/desktop.sh"

E2E_TMP=$(mktemp -d)
e2e_start_display
export QUENDRA_CONFIG="$HERE/../offline.ini"  # loopback only
unset QT_QPA_PLATFORM

# A private session bus with its own accessibility bus.
eval "$(dbus-launch --sh-syntax)" || e2e_fail "dbus-launch failed"
E2E_PIDS="$DBUS_SESSION_BUS_PID"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
sleep 1

# The desktop's opener, replaced by one that only writes down what it was asked to open.
mkdir -p "$E2E_TMP/bin" "$E2E_TMP/work"
export E2E_OPENED="$E2E_TMP/opened"
cat >"$E2E_TMP/bin/xdg-open" <<'SH'
#!/bin/sh
printf '%s\n' "$*" >>"$E2E_OPENED"
SH
chmod +x "$E2E_TMP/bin/xdg-open"
touch "$E2E_OPENED"
export PATH="$E2E_TMP/bin:$PATH"
unset BROWSER DEFAULT_BROWSER

(cd "$E2E_TMP/work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$QUENDRA") >"$E2E_TMP/log" 2>&1 &
PID=$!
E2E_PIDS="$E2E_PIDS $PID"
WIN=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "main window did not appear"
e2e_focus "$WIN"
export E2E_WIN="$WIN"

/usr/bin/python3 "$HERE/accessibility.py" || e2e_fail "accessibility checks failed (log: $(tail -5 "$E2E_TMP/log"))"
kill -0 "$PID" 2>/dev/null || e2e_fail "the program ended"
