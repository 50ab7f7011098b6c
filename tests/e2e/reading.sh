#!/usr/bin/env bash
# Reading in the real window under Xvfb + openbox, with real mouse and key events: the term
# column stays in view after a click on a meaning, Tab, End and Ctrl+End; the window grows,
# is maximised and remembers its size; at its default size it looks as it was drawn; a cut
# meaning shows its whole text on hover; the text zooms; Ctrl+C puts whole entries on the
# clipboard; on a small screen the window opens inside it.
# Usage: reading.sh /path/to/quendra /path/to/lexicon.tsv
set -uo pipefail
QUENDRA="$(realpath "$1")"
TSV="$(realpath "$2")"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/desktop.sh"
E2E_TMP=$(mktemp -d)
e2e_start_display
export QUENDRA_CONFIG="$HERE/../offline.ini"  # loopback only
export XDG_CONFIG_HOME="$E2E_TMP/config"     # the user's remembered size and zoom
unset QT_QPA_PLATFORM
mkdir -p "$E2E_TMP/work"

# Places in the window at its default size (client area with the menu bar).
ROWS="640x430+26+186"        # the grid's cells
TERM_TITLE="260x12+26+170"   # the term column's title
TERM_ROWS="260x430+26+186"   # the term column's cells

grab() { import -window "$WIN" "$E2E_TMP/$1.png"; }
count() {  # IMAGE GEOMETRY COLOUR FUZZ -> pixels of about that colour in the part of the image
  convert "$E2E_TMP/$1.png" -crop "$2" +repage -alpha set -fuzz "$4" -transparent "$3" \
    -alpha extract -negate -format "%[fx:round(mean*w*h)]" info:
}
crop() { convert "$E2E_TMP/$1.png" -crop "$2" +repage "$E2E_TMP/$3.png"; }
same() { [ "$(compare -metric AE "$E2E_TMP/$1.png" "$E2E_TMP/$2.png" null: 2>&1)" = "0" ]; }
size() { xwininfo -id "$WIN" | awk '/Width/{w=$NF} /Height/{h=$NF} END{print w "x" h}'; }
start() {
  (cd "$E2E_TMP/work" && exec "$QUENDRA") >/dev/null 2>&1 &
  E2E_PIDS=$!
  WIN=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "no window"
  sleep 1.5
  e2e_focus "$WIN"
}
quit() {
  xdotool key ctrl+q
  sleep 0.6
  xdotool key Return
  e2e_wait_exit "$E2E_PIDS" 10 || e2e_fail "the program did not end"
}

# 1. The default look: the search page as before, the lexicon page as before except for the
#    meanings' text (the lexicon's editions rewrite it; a cut meaning now also ends in "…"): the
#    strip, menu, tabs, headings, terms, column widths, row heights and frame are compared.
bash "$HERE/default-look.sh" "$QUENDRA" "$E2E_TMP/look" >/dev/null 2>&1 || e2e_fail "default look not grabbed"
[ "$(compare -metric AE "$HERE/reference/kereses.png" "$E2E_TMP/look/kereses.png" null: 2>&1)" = "0" ] ||
  e2e_fail "the search page at the default size differs from the drawn one"
for f in reference/lexikon.png:ref "$E2E_TMP/look/lexikon.png":now; do
  src="${f%:*}"; [ "${src#/}" = "$src" ] && src="$HERE/$src"
  convert "$src" -fill black -draw "rectangle 308,186 672,630" "$E2E_TMP/look-${f##*:}.png"
done
same look-ref look-now || e2e_fail "the lexicon page at the default size differs from the drawn one"
e2e_ok "the default size looks as drawn"

start
[ "$(size)" = "702x$(identify -format %h "$HERE/reference/lexikon.png")" ] || e2e_fail "default size is $(size)"
xdotool mousemove 1 1
grab first
crop first "$TERM_TITLE" title0

# 2. The term column stays in view: after a click on a meaning, Tab, End and Ctrl+End.
term_in_view() {
  sleep 0.5
  xdotool mousemove 1 1
  sleep 0.3
  grab after
  crop after "$TERM_TITLE" title1
  same title0 title1 || e2e_fail "$1: the term column's title left the view"
  local n; n=$(count after "$TERM_ROWS" "rgb(0,0,255)" 25%)
  [ "$n" -gt 800 ] || e2e_fail "$1: the term column is blank ($n text pixels)"
  e2e_ok "term column in view after $1"
}
xdotool mousemove --window "$WIN" 500 260 click 1
term_in_view "a click on a meaning"
xdotool key Tab Tab Tab
term_in_view "Tab"
xdotool key End
term_in_view "End"
xdotool key ctrl+Home ctrl+End
term_in_view "Ctrl+End"
xdotool key ctrl+Next sleep 0.3 key ctrl+Prior
sleep 0.3
xdotool key ctrl+Home Right
term_in_view "a page change and back"

# 3. A cut meaning shows its whole text on hover (the tooltip's pale yellow under the mouse).
xdotool mousemove --window "$WIN" 590 215 sleep 0.2 mousemove --window "$WIN" 600 220  # a cut meaning (row 2)
sleep 2.5
import -window root "$E2E_TMP/root.png"
read -r WX WY < <(xwininfo -id "$WIN" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
tip=$(convert "$E2E_TMP/root.png" -crop "700x400+$((WX + 300))+$((WY + 190))" +repage -alpha set \
  -fuzz 3% -transparent "rgb(255,255,220)" -alpha extract -negate -format "%[fx:round(mean*w*h)]" info:)
[ "$tip" -gt 5000 ] || e2e_fail "no tooltip with the whole meaning ($tip pixels)"
e2e_ok "a cut meaning shows its tooltip"
xdotool mousemove 1 1
sleep 0.5

# 4. Zoom: Ctrl+plus grows the text and the rows, Ctrl+0 brings back the drawn size.
xdotool key ctrl+Home
sleep 0.3
grab z0
xdotool key ctrl+plus ctrl+plus
sleep 0.5
grab z1
crop z0 "$ROWS" r0
crop z1 "$ROWS" r1
same r0 r1 && e2e_fail "Ctrl+plus changed nothing"
n0=$(count z0 "$TERM_ROWS" "rgb(0,0,255)" 25%)
n1=$(count z1 "$TERM_ROWS" "rgb(0,0,255)" 25%)
xdotool key ctrl+0
sleep 0.5
grab z2
crop z2 "$ROWS" r2
same r0 r2 || e2e_fail "Ctrl+0 did not bring back the drawn size"
e2e_ok "zoom ($n0 -> $n1 text pixels in the term column, back with Ctrl+0)"

# 5. Ctrl+C on the grid: the first entry as "term — meaning", and as HTML with the term in bold.
xdotool key ctrl+Home ctrl+c
sleep 0.5
first=$(head -n 1 "$TSV")
want="${first%%$'\t'*} — ${first#*$'\t'}"
got=$(xclip -o -selection clipboard 2>/dev/null)
[ "$got" = "$want" ] || e2e_fail "clipboard: '$got' instead of '$want'"
html=$(xclip -o -selection clipboard -t text/html 2>/dev/null)
case "$html" in *"<b>${first%%$'\t'*}</b>"*) ;; *) e2e_fail "no bold term in the HTML: $html" ;; esac
e2e_ok "Ctrl+C copies the whole entry"

# 6. The window grows: the grid's meanings take the room; maximised by the frame's button.
xdotool windowsize --sync "$WIN" 1000 800
sleep 0.8
[ "$(size)" = "1000x800" ] || e2e_fail "the window did not grow: $(size)"
grab big
n=$(count big "280x500+700+186" "rgb(0,0,255)" 25%)
[ "$n" -gt 800 ] || e2e_fail "the grid did not take the new room ($n text pixels)"
e2e_ok "resized to 1000x800, the grid takes the room"
read -r FX FY FW < <(xwininfo -frame -id "$WIN" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} END{print x, y, w}')
xdotool mousemove $((FX + FW - 27)) $((FY - 10)) click 1  # the maximise button on the title bar above
sleep 1
read -r MW MH < <(size | tr x ' ')
[ "$MW" -ge 1270 ] && [ "$MH" -ge 900 ] || e2e_fail "not maximised: ${MW}x${MH}"
e2e_ok "maximised (${MW}x${MH})"
read -r FX FY FW < <(xwininfo -frame -id "$WIN" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} END{print x, y, w}')
xdotool mousemove $((FX + FW - 27)) $((FY - 10)) click 1
sleep 1
[ "$(size)" = "1000x800" ] || e2e_fail "after maximising back: $(size)"
quit

# 7. The size comes back with the next start, and the file is the user's, not the working
#    directory's.
start
[ "$(size)" = "1000x800" ] || e2e_fail "the size was not remembered: $(size)"
[ -f "$XDG_CONFIG_HOME/quendra/quendra.conf" ] || e2e_fail "nothing in the user's configuration place"
[ -z "$(ls "$E2E_TMP/work" | grep -vx 'Quendra.db')" ] || e2e_fail "the working directory holds: $(ls "$E2E_TMP/work")"
e2e_ok "size remembered for the user"
quit

# 8. On a 1024x600 screen the window opens inside it, menu and status bar included.
kill "$E2E_WM" "$E2E_XVFB" 2>/dev/null; wait "$E2E_WM" "$E2E_XVFB" 2>/dev/null
rm -rf "$XDG_CONFIG_HOME"
E2E_SCREEN=1024x600x24 e2e_start_display
start
read -r FX FY FW FH < <(xwininfo -frame -id "$WIN" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}')
[ "$FY" -ge 16 ] && [ $((FY + FH)) -le 600 ] && [ "$FX" -ge 0 ] && [ $((FX + FW)) -le 1024 ] ||
  e2e_fail "the window does not fit the screen: ${FW}x${FH}+${FX}+${FY}"
# Every control of the search page in sight: both buttons' hand glyphs whole, as at the drawn size.
xdotool key ctrl+Next
sleep 0.5
grab search
yellow() { convert "$1" -alpha set -fuzz 3% -transparent "rgb(255,216,0)" -alpha extract -negate \
  -format "%[fx:round(mean*w*h)]" info:; }
drawn=$(yellow "$HERE/reference/kereses.png")
small=$(yellow "$E2E_TMP/search.png")
[ "$drawn" -gt 50 ] && [ "$small" = "$drawn" ] ||
  e2e_fail "the search page's buttons are not all in sight ($small of $drawn glyph pixels)"
e2e_ok "opens at ${FW}x${FH} on a 1024x600 screen"
quit
echo "PASS"
