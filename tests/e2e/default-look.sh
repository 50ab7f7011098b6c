#!/usr/bin/env bash
# The window at its default size, as a user first sees it: the lexicon page and the search page,
# grabbed from the real program under Xvfb + openbox. The strip gets one house notice eight times
# over and the clock panel is blanked, so two grabs of the same program are the same image.
# Usage: default-look.sh /path/to/quendra OUTDIR   (writes OUTDIR/lexikon.png, OUTDIR/kereses.png)
set -uo pipefail
QUENDRA="$(realpath "$1")"
OUT="$(mkdir -p "$2" && cd "$2" && pwd)"
source "$(dirname "$0")/desktop.sh"
E2E_TMP=$(mktemp -d)
e2e_start_display
unset QT_QPA_PLATFORM
export XDG_CONFIG_HOME="$E2E_TMP/config"  # no size remembered from an earlier run
{
  printf '[adserver]\nhost=127.0.0.1\nport=1\n[probe]\nhost=127.0.0.1\nport=1\n'
  for i in 1 2 3 4 5 6 7 8; do
    printf '[housead%s]\ntitle=Quendra\ntext=Mindig ugyanaz\nlink=https://example.invalid/\n' "$i"
  done
} >"$E2E_TMP/look.ini"
export QUENDRA_CONFIG="$E2E_TMP/look.ini"
mkdir -p "$E2E_TMP/work"
(cd "$E2E_TMP/work" && exec "$QUENDRA") >/dev/null 2>&1 &
E2E_PIDS=$!
WIN=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "no window"
xdotool mousemove 1 1
sleep 2
grab() {  # NAME [RECT]: the window's client area, the clock panel (and RECT) blanked
  local w h
  read -r w h < <(xwininfo -id "$WIN" | awk '/Width/{w=$NF} /Height/{h=$NF} END{print w, h}')
  import -window "$WIN" "$E2E_TMP/raw.png"
  convert "$E2E_TMP/raw.png" -fill black -draw "rectangle $((w - 200)),$((h - 19)) $w,$h" \
    ${2:+-draw "rectangle $2"} "$OUT/$1.png"
}
e2e_focus "$WIN"
xdotool mousemove 1 1
sleep 0.5
grab lexikon
xdotool key ctrl+Next
sleep 0.8
grab kereses "58,262 66,282"  # the search box's blinking caret
xdotool key ctrl+q
sleep 0.5
xdotool key Return
e2e_wait_exit "$E2E_PIDS" 10 || kill "$E2E_PIDS"
echo "written: $OUT/lexikon.png $OUT/kereses.png"
