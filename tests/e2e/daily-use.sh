#!/usr/bin/env bash
# Daily use of the real window under Xvfb + openbox, with real mouse and key events: the grid
# never turns blank, a new list starts at its top, the last entry is in reach, a double click
# anywhere on the grid views the current row, long terms fit the viewer's heading, the keys
# reach everything (the strip's lines last), and the menu's hint does not linger after Escape.
# What the window shows is read from its pixels: grid text is pure blue, titles are black, the
# current row is lit, and two views of the same entry give the same heading.
# Usage: daily-use.sh /path/to/quendra /path/to/lexicon.tsv
set -uo pipefail
QUENDRA="$(realpath "$1")"
TSV="$2"
source "$(dirname "$0")/desktop.sh"
E2E_TMP=$(mktemp -d)
e2e_start_display
export QUENDRA_CONFIG="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/offline.ini"  # loopback only
unset QT_QPA_PLATFORM
mkdir -p "$E2E_TMP/work" "$E2E_TMP/bin"
# The desktop's opener, replaced by one that only writes down what it was asked to open.
export E2E_OPENED="$E2E_TMP/opened"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"$E2E_OPENED"\n' >"$E2E_TMP/bin/xdg-open"
chmod +x "$E2E_TMP/bin/xdg-open"
touch "$E2E_OPENED"
export PATH="$E2E_TMP/bin:$PATH"
unset BROWSER DEFAULT_BROWSER

# Places in the window (its client area is fixed: 702 x 681 with the menu bar).
ROWS="640x430+26+186"      # the grid's cells
TITLES="640x12+26+170"     # the column titles
FIRST_ROW="640x14+26+186"  # the top row
PANEL0="480x14+6+665"      # status panel 0

grab() { import -window "$WIN" "$E2E_TMP/$1.png"; }
# count IMAGE GEOMETRY COLOUR FUZZ -> pixels of about that colour in the part of the image
count() {
  convert "$E2E_TMP/$1.png" -crop "$2" +repage -alpha set -fuzz "$4" -transparent "$3" \
    -alpha extract -negate -format "%[fx:round(mean*w*h)]" info:
}
same() { [ "$(compare -metric AE "$E2E_TMP/$1.png" "$E2E_TMP/$2.png" null: 2>&1)" = "0" ]; }
crop() { convert "$E2E_TMP/$1.png" -crop "$2" +repage "$E2E_TMP/$3.png"; }

expect_rows() {  # the grid shows text in its rows and its titles
  local n t
  sleep 0.4
  grab grid
  n=$(count grid "$ROWS" "rgb(0,0,255)" 25%)
  t=$(count grid "$TITLES" black 30%)
  [ "$n" -gt 1500 ] || e2e_fail "$1: the grid's rows are blank ($n text pixels)"
  [ "$t" -gt 15 ] || e2e_fail "$1: the column titles are blank ($t pixels)"
}
expect_top_row_current() {  # the first row at the top is lit as current
  local lit
  sleep 0.4
  grab grid
  lit=$(count grid "$FIRST_ROW" "rgb(48,140,198)" 10%)
  [ "$lit" -gt 1000 ] || e2e_fail "$1: the first row at the top is not current ($lit)"
}
# heading NAME: opens the viewer with Enter on the current row, keeps its heading, closes it
heading() {
  local box
  xdotool key Return
  box=$(e2e_wait_window "^ Találat:$" 10) || e2e_fail "$1: Enter on the grid opened no viewer"
  # Read once it stands still: two grabs in a row the same.
  sleep 0.4
  import -window "$box" "$E2E_TMP/viewer.png"
  crop viewer "410x41+0+0" "$1"
  for _ in 1 2 3 4 5; do
    sleep 0.3
    import -window "$box" "$E2E_TMP/viewer.png"
    crop viewer "410x41+0+0" again
    same "$1" again && break
    cp "$E2E_TMP/again.png" "$E2E_TMP/$1.png"
  done
  [ -n "${E2E_SHOTS:-}" ] && mkdir -p "$E2E_SHOTS" && cp "$E2E_TMP/$1.png" "$E2E_SHOTS/heading-$1.png"
  xdotool key Escape
  e2e_wait_gone "^ Találat:$" 10 || e2e_fail "$1: the viewer stayed open"
  e2e_focus "$WIN"
}
expect_viewer() {  # a viewer is open; close it
  e2e_wait_window "^ Találat:$" 10 >/dev/null || e2e_fail "$1: no viewer"
  xdotool key Escape
  e2e_wait_gone "^ Találat:$" 10 || e2e_fail "$1: the viewer stayed open"
}
no_viewer_open() {  # before a key that must reach the main window
  xdotool search --onlyvisible --name "^ Találat:$" >/dev/null 2>&1 && e2e_fail "$1: a viewer is still open"
  return 0
}
no_viewer() {
  sleep 0.8
  xdotool search --onlyvisible --name "^ Találat:$" >/dev/null 2>&1 && e2e_fail "$1: a viewer opened"
  return 0
}
search() {  # from the grid, by keys only: Ctrl+PgDn, the text, Enter
  xdotool key ctrl+Next
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
}
answer_no() {
  local box
  box=$(e2e_wait_window "^Figyelem:$" 10) || e2e_fail "$1: no exit question"
  e2e_focus "$box"
  xdotool key n
  e2e_wait_gone "^Figyelem:$" 10 || e2e_fail "$1: the exit question stayed"
  e2e_focus "$WIN"
}

(cd "$E2E_TMP/work" && exec "$QUENDRA") >"$E2E_TMP/log" 2>&1 &
PID=$!
E2E_PIDS="$PID"
WIN=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "main window did not appear"
e2e_focus "$WIN"
xdotool mousemove --window "$WIN" 300 400
sleep 0.5

# 1. Whole columns: every way into the meaning column shows it from its left edge.
expect_rows "start"
expect_top_row_current "start"
xdotool mousemove --window "$WIN" 400 250 click 1
expect_rows "click on a meaning cell"
for keys in "Right" "Tab" "ctrl+End" "ctrl+Home Right Right" "End Tab Tab Tab"; do
  xdotool key ctrl+Home
  xdotool key $keys
  expect_rows "keys $keys"
done
xdotool key ctrl+Home
xdotool mousemove --window "$WIN" 660 638 click 1
expect_rows "the scroll bar's right arrow"
xdotool mousemove --window "$WIN" 660 638 click 1 click 1
expect_rows "the scroll bar's right arrow, again"
e2e_ok "the grid never turns blank: click, Right, Tab, Ctrl+End, End, the scroll bar"

# 2. + 6. Enter searches; the new list starts at its top, the first row current, the grid focused.
xdotool mousemove --window "$WIN" 400 250 click 1
xdotool key ctrl+End
search "jog"
expect_rows "search after scrolling"
expect_top_row_current "search after scrolling"
heading hit-first
xdotool key ctrl+End Return
e2e_wait_window "^ Találat:$" 10 >/dev/null || e2e_fail "Enter on the last hit"
xdotool key Escape
e2e_wait_gone "^ Találat:$" 10 || e2e_fail "Escape did not close the viewer of the last hit"
# The reset button, by mouse, after scrolling the hits down.
xdotool key ctrl+Next
sleep 0.3
xdotool mousemove --window "$WIN" 340 576 click 1  # "alaphelyzet"
expect_rows "reset"
expect_top_row_current "reset"
e2e_ok "search (Enter) and reset start at the first row, current and focused"

# 3. The last entry is in reach by Ctrl+End, End, PgDn and the scroll bar: the viewer opened
#    there shows the same heading as the last entry found by a search. That search looks for a
#    word of its meaning that no other entry has and that its term lacks, so the heading carries
#    no match mark and the two can be compared. What counts is the entry (row), not the column.
last=$(awk -F'\t' 'NF >= 2 && $1 != "" { t = $1 } END { print t }' "$TSV")
unique=$(/usr/bin/python3 - "$TSV" <<'PY'
import re, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8")]
rows = [r for r in rows if len(r) >= 2 and r[0] != ""]
term, meaning = rows[-1][0], rows[-1][1]
others = [(r[0] + "\t" + r[1]).lower() for r in rows[:-1]]
# Plain letters first: they are typed most surely.
words = sorted(set(re.findall(r"[A-Za-z]{5,}", meaning)), key=len, reverse=True)
words += sorted(set(re.findall(r"\w{5,}", meaning)) - set(words), key=len, reverse=True)
for word in words:
    w = word.lower()
    if w not in term.lower() and not any(w in o for o in others):
        print(word)
        break
PY
)
[ -n "$unique" ] || e2e_fail "no word of the last entry's meaning is its own"
search "$unique"
heading last-found
xdotool key ctrl+Next
sleep 0.3
xdotool mousemove --window "$WIN" 340 576 click 1
sleep 0.5
xdotool key ctrl+End
heading by-ctrl-end
same last-found by-ctrl-end || e2e_fail "Ctrl+End did not reach the last entry"
xdotool key ctrl+Home End
heading by-end
same last-found by-end || e2e_fail "End did not reach the last entry"
xdotool key ctrl+Home
xdotool key --delay 5 --repeat 400 Next
heading by-pgdn
same last-found by-pgdn || e2e_fail "PgDn did not reach the last entry"
xdotool key ctrl+Home
sleep 0.3
xdotool mousemove --window "$WIN" 676 192 mousedown 1
xdotool mousemove --window "$WIN" 676 400
xdotool mousemove --window "$WIN" 676 800 mouseup 1
sleep 0.4
xdotool mousemove --window "$WIN" 100 622 click 1
heading by-drag
same last-found by-drag || e2e_fail "dragging the scroll bar did not reach the last entry"
e2e_ok "Ctrl+End, End, PgDn and a drag reach the last entry"

# 4. A double click on the titles, the indicator column and the cells views the current row.
for place in "200 175" "18 300" "60 300" "18 175"; do
  xdotool mousemove --window "$WIN" $place click --repeat 2 --delay 80 1
  expect_viewer "double click at $place"
done
e2e_ok "double click on the titles, the indicator column, the corner and the cells"

# 5. The longest terms fit the heading: no ink in the last pixels inside its frame, where a
#    clipped term would run through.
mapfile -t longest < <(awk -F'\t' 'NF >= 2 { print length($1) "\t" $1 }' "$TSV" | sort -rn | head -n 4 | cut -f2)
[ "${#longest[@]}" -eq 4 ] || e2e_fail "no terms read from $TSV"
for term in "${longest[@]}"; do
  search "$term"
  heading long
  ink=$(count long "400x37+5+2" black 60%)
  edges=$(( $(count long "3x37+1+2" black 60%) + $(count long "3x37+406+2" black 60%) ))
  [ "$ink" -gt 100 ] || e2e_fail "no heading for '$term'"
  [ "$edges" -eq 0 ] || e2e_fail "the heading of '$term' runs to its edges (clipped)"
done
e2e_ok "the longest terms fit the viewer's heading"

# 6. Keys: Ctrl+Tab and Ctrl+Shift+Tab leave the grid; Ctrl+PgUp comes back; Alt+L and F10 open
#    the menu, its access keys work, Ctrl+Q asks the exit question.
# The strip's lines come last in the Tab order: Ctrl+Tab goes from the grid to the strip's first
# line (Enter there opens the strip's address, not the viewer), and three more Tabs wrap round
# to the page tabs. Ctrl+Shift+Tab goes back to the page tabs at once. From the tabs, Right
# turns to the search page and Tab reaches the search box.
links=$(sed -n 's/^link=//p' "$(dirname "${BASH_SOURCE[0]}")/../../resources/defaults.ini")
for leave in ctrl+Tab ctrl+shift+Tab; do
  e2e_focus "$WIN"
  no_viewer_open "$leave"
  xdotool mousemove --window "$WIN" 400 250 click 1
  sleep 0.5
  if [ "$leave" = ctrl+Tab ]; then
    # A rotation moves the focus off a strip line; one retry covers that rare moment.
    for attempt in 1 2; do
      before=$(wc -l <"$E2E_OPENED")
      xdotool key ctrl+Tab
      sleep 0.3
      xdotool key Return
      sleep 0.8
      opened=$(tail -n +$((before + 1)) "$E2E_OPENED")
      [ -n "$opened" ] && break
      xdotool search --onlyvisible --name "^ Találat:$" >/dev/null 2>&1 && xdotool key Escape && sleep 0.5
      e2e_focus "$WIN"
      xdotool mousemove --window "$WIN" 400 250 click 1
      sleep 0.5
    done
    no_viewer "Ctrl+Tab, Enter"
    [ "$(printf '%s\n' "$opened" | wc -l)" -eq 1 ] && printf '%s\n' "$links" | grep -qxF "$opened" \
      || e2e_fail "Ctrl+Tab from the grid did not reach the strip's first line (opened: '$opened')"
    xdotool key Tab Tab Tab
  else
    xdotool key $leave
  fi
  sleep 0.3
  xdotool key Right Tab
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "jog"
  xdotool key Return
  expect_top_row_current "$leave, Right, Tab, search"
  xdotool key Return
  expect_viewer "Enter after a search from the tabs ($leave)"
done
xdotool key ctrl+Next ctrl+Prior Return
expect_viewer "Ctrl+PgDn then Ctrl+PgUp back to the grid"
xdotool key alt+l k
sleep 0.3
xdotool type --delay 20 "jog"
xdotool key Return Return
expect_viewer "Alt+L, K (Keresés), search"
xdotool key F10 i
answer_no "F10, I (Kilépés)"
xdotool key ctrl+q
answer_no "Ctrl+Q"
kill -0 "$PID" 2>/dev/null || e2e_fail "the program ended after Nem"
e2e_ok "Enter, Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn/PgUp, Alt+L, F10, access keys, Ctrl+Q"

# 7. Escape closes the menu and panel 0 shows the hint of what is under the mouse.
xdotool mousemove --window "$WIN" 300 400
sleep 0.6
grab hover
crop hover "$PANEL0" panel-hover
[ "$(count hover "$PANEL0" black 40%)" -gt 20 ] || e2e_fail "no hint over the grid"
for opener in alt+l F10; do
  xdotool key $opener
  sleep 0.5
  xdotool key Escape
  sleep 0.5
  grab after
  crop after "$PANEL0" panel-after
  same panel-hover panel-after || e2e_fail "after $opener and Escape panel 0 does not show the grid's hint"
  xdotool key Escape
done
e2e_ok "after Escape panel 0 shows the hint of what is under the mouse"

xdotool key ctrl+q
box=$(e2e_wait_window "^Figyelem:$" 10) || e2e_fail "no exit question at the end"
e2e_focus "$box"
xdotool key Return
e2e_wait_exit "$PID" 10 || e2e_fail "did not end"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
