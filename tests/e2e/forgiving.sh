#!/usr/bin/env bash
# The real program under Xvfb, driven with real keys and clicks: the check box "Ékezet és
# kis/nagybetű nélkül", the offer after a written search without hits (taken with Enter), and the
# matched parts highlighted in the grid and in the viewer, read from the window's own pixels.
# Usage: forgiving.sh /path/to/quendra
set -uo pipefail
QUENDRA="$(realpath "$1")"
source "$(dirname "$0")/desktop.sh"

E2E_TMP=$(mktemp -d)
e2e_start_display
export QUENDRA_CONFIG="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/offline.ini"  # loopback only
unset QT_QPA_PLATFORM
HIGHLIGHT="#FFFF00"  # HighlightDelegate::kColour
LINK="#0000FF"       # the offer's text (and the grid's, when it has rows)

mkdir -p "$E2E_TMP/work"
(cd "$E2E_TMP/work" && exec "$QUENDRA") >"$E2E_TMP/log" 2>&1 &
PID=$!
E2E_PIDS="$PID"
WIN=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "main window did not appear"
e2e_focus "$WIN"
sleep 0.5

# The window is its menu bar plus a client area of 663 pixels; the page control sits at 8, 120
# of the client area, its pages below the tab row.
eval "$(xdotool getwindowgeometry --shell "$WIN")"
MENU=$((HEIGHT - 663))
TABS=${E2E_TAB_ROW:-24}
PAGE_TOP=$((MENU + 120 + TABS))

# count_colour COLOUR [FUZZ]: pixels of that colour inside the page control, as the screen shows
# it (text is smoothed: its colour needs some leeway, the marks' fill none)
count_colour() {
  import -window "$WIN" "$E2E_TMP/win.png" 2>/dev/null || e2e_fail "cannot grab the window"
  convert "$E2E_TMP/win.png" -crop "681x$((514 - TABS))+8+$PAGE_TOP" +repage -fuzz "${2:-0}%" \
    -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:int(mean*w*h+0.5)]" info:
}

search_page() {  # the menu's "Keresés" item, by mouse and keys
  xdotool mousemove --window "$WIN" 30 $((MENU / 2)) click 1
  sleep 0.4
  xdotool key Down Down Return
  sleep 0.4
}

# search TEXT TOGGLE: type TEXT into the search box, Tab to the check box (Space when TOGGLE is
# yes), Tab to the search button and press it with Space.
search() {
  search_page
  xdotool mousemove --window "$WIN" 300 $((PAGE_TOP + 99 + 10)) click 1
  sleep 0.2
  xdotool key ctrl+a BackSpace
  xdotool type --delay 30 "$1"
  xdotool key Tab
  [ "$2" = yes ] && xdotool key space
  xdotool key Tab space
  sleep 1
}

# 1: ticked, "kozepkori" finds the entries written "középkori"; their matched parts are marked.
search kozepkori yes
e2e_shot "forgiving"
n=$(count_colour "$HIGHLIGHT")
[ "$n" -gt 20 ] || e2e_fail "forgiving search: no highlighted parts in the grid ($n pixels)"
e2e_ok "check box ticked: 'kozepkori' lists hits with their matched parts highlighted ($n pixels)"

# 2: the viewer marks the same parts.
xdotool mousemove --window "$WIN" 150 $((PAGE_TOP + 3 + 30)) click --repeat 2 --delay 80 1
VIEW=$(e2e_wait_window "^ Találat:$" 10) || e2e_fail "viewer did not open"
sleep 0.5
import -window "$VIEW" "$E2E_TMP/view.png" 2>/dev/null
e2e_shot "viewer"
v=$(convert "$E2E_TMP/view.png" -fill black +opaque "$HIGHLIGHT" -fill white -opaque "$HIGHLIGHT" \
  -format "%[fx:int(mean*w*h+0.5)]" info:)
[ "$v" -gt 20 ] || e2e_fail "viewer: no highlighted part ($v pixels)"
e2e_focus "$VIEW"
xdotool key alt+F4
e2e_wait_gone "^ Találat:$" 10 || e2e_fail "viewer stayed open"
e2e_focus "$WIN"
e2e_ok "the viewer highlights the matched parts ($v pixels)"

# 3: a written search with no hits anywhere: "Nincs találat", no offer (nothing in link blue).
search qqqxqqq yes   # unticks the box
e2e_shot "none"
[ "$(count_colour "$LINK" 30)" -eq 0 ] || e2e_fail "an offer stands where the forgiving search finds nothing"
[ "$(count_colour "$HIGHLIGHT")" -eq 0 ] || e2e_fail "marks without hits"
e2e_ok "no hits in either mode: no offer"

# 4: written, "kozepkori" finds nothing, the forgiving search would: the offer stands and has the
# focus; Enter runs it.
search kozepkori no
e2e_shot "offer"
l=$(count_colour "$LINK" 30)
[ "$l" -gt 20 ] || e2e_fail "no offer after a written search without hits ($l pixels)"
[ "$(count_colour "$HIGHLIGHT")" -eq 0 ] || e2e_fail "marks in an empty grid"
xdotool key Return
sleep 1
e2e_shot "offer-taken"
n=$(count_colour "$HIGHLIGHT")
[ "$n" -gt 20 ] || e2e_fail "Enter on the offer did not run the forgiving search ($n pixels)"
e2e_ok "written search without hits offers the forgiving one; Enter runs it"

# 5: the check box is ticked now: the next search forgives too, without touching it.
search KOZEPKORI no
n=$(count_colour "$HIGHLIGHT")
[ "$n" -gt 20 ] || e2e_fail "the offer did not leave the check box ticked ($n pixels)"
e2e_ok "the offer ticks the check box"

kill "$PID" 2>/dev/null
exit 0
