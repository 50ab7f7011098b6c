#!/usr/bin/env bash
# Start-up faults with the real program under Xvfb: each gives its message (box and standard
# error) and ends with a failure status, or, where the fault is harmless, starts normally.
# Never a crash, never a file of another copy deleted.
# Usage: startup-faults.sh /path/to/quendra [full-disk]
set -uo pipefail
QUENDRA="$(realpath "$1")"
source "$(dirname "$0")/desktop.sh"
E2E_TMP=$(mktemp -d)
e2e_start_display
export QUENDRA_CONFIG="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/offline.ini"  # loopback only
unset QT_QPA_PLATFORM
MOUNTS=()
cleanup_mounts() { for m in "${MOUNTS[@]}"; do umount "$m" 2>/dev/null; done; e2e_cleanup; }
trap cleanup_mounts EXIT

# expect_refusal DIR MESSAGE: the program shows MESSAGE, ends with status 1
expect_refusal() {
  local dir="$1" message="$2" pid box
  (cd "$dir" && exec "$QUENDRA") >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
  pid=$!
  E2E_PIDS="${E2E_PIDS:-} $pid"
  box=$(e2e_wait_window "^Quendra$" 20) || e2e_fail "no message box in $dir"
  # Wide enough for its caption beside the title bar's icon and buttons (it was 1/3 of that).
  local width
  width=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  [ "${width:-0}" -ge 240 ] || e2e_fail "the message box is $width pixels wide, too narrow for its caption"
  e2e_focus "$box"
  xdotool key Return
  e2e_wait_exit "$pid" 10 || e2e_fail "did not end after the message"
  [ "$E2E_STATUS" -eq 1 ] || e2e_fail "status $E2E_STATUS, expected 1"
  grep -qF "Quendra: $message" "$E2E_TMP/err" || e2e_fail "expected message '$message', got: $(cat "$E2E_TMP/err")"
}

# expect_normal_start DIR: the window appears with a valid lexicon; Igen ends it cleanly
expect_normal_start() {
  local dir="$1" pid win n
  (cd "$dir" && exec "$QUENDRA") >/dev/null 2>&1 &
  pid=$!
  E2E_PIDS="${E2E_PIDS:-} $pid"
  win=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "no main window in $dir"
  n=$(sqlite3 -readonly "$dir/Quendra.db" "SELECT COUNT(*) FROM Data" 2>&1) || e2e_fail "not a database: $n"
  [ "$n" -gt 2000 ] || e2e_fail "only $n rows"
  e2e_focus "$win"
  xdotool key alt+F4
  box=$(e2e_wait_window "^Figyelem:$" 10) || e2e_fail "no exit question"
  e2e_focus "$box"
  xdotool key Return
  e2e_wait_exit "$pid" 10 || e2e_fail "did not end"
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "status $E2E_STATUS"
  [ ! -e "$dir/Quendra.db" ] || e2e_fail "Quendra.db left behind"
}

# A full file system: a tmpfs too small for the lexicon. It needs the right to mount, so it is a
# test of its own that reports a skip (77) where that right is missing, instead of passing.
if [ "${2:-}" = full-disk ]; then
  mkdir -p "$E2E_TMP/full"
  if ! mount -t tmpfs -o size=128k tmpfs "$E2E_TMP/full" 2>/dev/null; then
    echo "skip - full file system: no right to mount a tmpfs here"
    exit 77
  fi
  MOUNTS+=("$E2E_TMP/full")
  expect_refusal "$E2E_TMP/full" "Hiba történt - 2 !"
  grep -qxF "Quendra: Betelt a lemez." "$E2E_TMP/err" || e2e_fail "no reason for the full disk: $(cat "$E2E_TMP/err")"
  # What was written before the disk filled is removed: the file system is as empty as before.
  [ -z "$(ls -A "$E2E_TMP/full")" ] || e2e_fail "full file system: left behind: $(ls -la "$E2E_TMP/full")"
  [ "$(df --output=used -k "$E2E_TMP/full" | tail -n 1 | tr -d ' ')" -lt 64 ] || e2e_fail "full file system: still full"
  e2e_ok "full file system: refused with its reason, what was written removed"
  exit 0
fi

# A directory in the way.
mkdir -p "$E2E_TMP/dir/Quendra.db"
touch "$E2E_TMP/dir/Quendra.db/keep"
expect_refusal "$E2E_TMP/dir" "Hiba történt - 2 !"
[ -f "$E2E_TMP/dir/Quendra.db/keep" ] || e2e_fail "the directory in the way was touched"
e2e_ok "directory named Quendra.db: refused, left alone"

# A read-only working directory (a read-only bind mount where allowed, else /proc).
mkdir -p "$E2E_TMP/ro"
if mount --bind "$E2E_TMP/ro" "$E2E_TMP/ro" 2>/dev/null && mount -o remount,bind,ro "$E2E_TMP/ro" 2>/dev/null; then
  MOUNTS+=("$E2E_TMP/ro")
  expect_refusal "$E2E_TMP/ro" "Hiba történt - 2 !"
else
  umount "$E2E_TMP/ro" 2>/dev/null
  expect_refusal /proc "Hiba történt - 2 !"
fi
grep -qF "Quendra: A könyvtár nem írható: " "$E2E_TMP/err" || e2e_fail "no reason for the read-only directory: $(cat "$E2E_TMP/err")"
e2e_ok "read-only working directory: refused, with its reason"

# A stale file from a crashed run is overwritten.
mkdir -p "$E2E_TMP/stale"
head -c 500000 /dev/urandom >"$E2E_TMP/stale/Quendra.db"
expect_normal_start "$E2E_TMP/stale"
e2e_ok "stale Quendra.db: overwritten, normal start and end"

# A copy killed outright leaves its lock behind only in the kernel: the next start works.
mkdir -p "$E2E_TMP/killed"
(cd "$E2E_TMP/killed" && exec "$QUENDRA") >/dev/null 2>&1 &
victim=$!
e2e_wait_window "^ Quendra:$" 30 >/dev/null || e2e_fail "first copy did not start"
kill -9 "$victim"
wait "$victim" 2>/dev/null
[ -f "$E2E_TMP/killed/Quendra.db" ] || e2e_fail "killed copy's file vanished"
expect_normal_start "$E2E_TMP/killed"
e2e_ok "lock of a killed copy: the next start works"

# Links and second names planted under the lexicon's name: refused with the reason on standard
# error; the name and what it leads to stay exactly as they were.
planted() {  # planted DIR KIND
  local dir="$1"
  mkdir -p "$dir"
  printf 'a felhasználó saját jegyzetei\n' >"$dir/notes.txt"
  cp "$dir/notes.txt" "$E2E_TMP/notes.expected"
  case "$2" in
  symlink) ln -s notes.txt "$dir/Quendra.db" ;;
  dangling) ln -s sehol.txt "$dir/Quendra.db" ;;
  hardlink) ln "$dir/notes.txt" "$dir/Quendra.db" ;;
  esac
}
for kind in symlink dangling hardlink; do
  dir="$E2E_TMP/planted-$kind"
  planted "$dir" "$kind"
  before=$(stat -c '%i %h %s %F' "$dir/Quendra.db")
  expect_refusal "$dir" "Hiba történt - 2 !"
  grep -q "Quendra: Quendra.db: " "$E2E_TMP/err" || e2e_fail "$kind: no reason on standard error: $(cat "$E2E_TMP/err")"
  [ "$(stat -c '%i %h %s %F' "$dir/Quendra.db")" = "$before" ] || e2e_fail "$kind: the name was changed"
  cmp -s "$dir/notes.txt" "$E2E_TMP/notes.expected" || e2e_fail "$kind: the user's file was changed"
  case "$kind" in
  symlink) [ "$(readlink "$dir/Quendra.db")" = notes.txt ] || e2e_fail "symlink: link changed" ;;
  dangling)
    [ "$(readlink "$dir/Quendra.db")" = sehol.txt ] || e2e_fail "dangling: link changed"
    [ ! -e "$dir/sehol.txt" ] || e2e_fail "dangling: a file appeared at the link's target"
    ;;
  esac
  [ "$(ls -A "$dir" | sort | tr '\n' ' ')" = "Quendra.db notes.txt " ] || e2e_fail "$kind: left behind: $(ls -A "$dir")"
  e2e_ok "$kind planted as Quendra.db: refused, left exactly as it was"
done

# Journals planted beside the lexicon by someone else: one carrying page images with other text,
# one naming a user's file as its super-journal (SQLite would delete it after a rollback). The
# program starts normally, reads exactly what it wrote, and leaves the victim and the planted
# journal alone; in a sticky shared directory, with the journal another user's, it starts too.
mkdir -p "$E2E_TMP/image"
(cd "$E2E_TMP/image" && exec "$QUENDRA") >/dev/null 2>&1 &
pid=$!
E2E_PIDS="${E2E_PIDS:-} $pid"
e2e_wait_window "^ Quendra:$" 30 >/dev/null || e2e_fail "no main window for the image"
cp "$E2E_TMP/image/Quendra.db" "$E2E_TMP/pristine.db"
kill "$pid"; wait "$pid" 2>/dev/null
cp "$E2E_TMP/pristine.db" "$E2E_TMP/evil.db"
sqlite3 "$E2E_TMP/evil.db" "UPDATE Data SET B = 'IDEGEN SZÖVEG'" || e2e_fail "cannot prepare the page images"
(cd "$E2E_TMP" && sqlite3 evil.db <<'SQL'
PRAGMA synchronous = OFF;
BEGIN;
UPDATE Data SET B = 'közbülső';
.shell cp evil.db-journal pages.journal
ROLLBACK;
SQL
) || e2e_fail "cannot make the journal with page images"
printf 'a felhasználó szakdolgozata\n' >"$E2E_TMP/thesis.txt"
python3 - "$E2E_TMP/thesis.txt" "$(( $(stat -c %s "$E2E_TMP/pristine.db") / 1024 ))" >"$E2E_TMP/super.journal" <<'PY'
import struct, sys
name, pages = sys.argv[1].encode(), int(sys.argv[2])
magic = bytes([0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7])
head = magic + struct.pack(">IIIII", 0xffffffff, 0x1234abcd, pages, 512, 1024)
body = head.ljust(512, b"\0") + struct.pack(">I", 0x40000000 // 1024 + 1) + name
body += struct.pack(">II", len(name), sum(name) & 0xffffffff) + magic
sys.stdout.buffer.write(body)
PY
for kind in pages super; do
  dir="$E2E_TMP/journal-$kind"
  mkdir -p "$dir"
  cp "$E2E_TMP/$kind.journal" "$dir/Quendra.db-journal"
  (cd "$dir" && exec "$QUENDRA") >/dev/null 2>&1 &
  pid=$!
  E2E_PIDS="${E2E_PIDS:-} $pid"
  win=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "$kind journal: no main window"
  cmp -s "$dir/Quendra.db" "$E2E_TMP/pristine.db" || e2e_fail "$kind journal: the lexicon file was changed"
  e2e_focus "$win"
  xdotool key alt+F4
  box=$(e2e_wait_window "^Figyelem:$" 10) || e2e_fail "no exit question"
  e2e_focus "$box"
  xdotool key Return
  e2e_wait_exit "$pid" 10 || e2e_fail "$kind journal: did not end"
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$kind journal: status $E2E_STATUS"
  [ -f "$E2E_TMP/thesis.txt" ] || e2e_fail "$kind journal: the user's file was deleted"
  cmp -s "$dir/Quendra.db-journal" "$E2E_TMP/$kind.journal" || e2e_fail "$kind journal: the planted file was changed"
  [ "$(ls -A "$dir")" = "Quendra.db-journal" ] || e2e_fail "$kind journal: left behind: $(ls -A "$dir")"
  e2e_ok "journal planted ($kind): never read, the user's file and the planted file untouched"
done
# The same journal, another user's, in a sticky shared directory; the program runs as nobody.
mkdir -p "$E2E_TMP/sticky"
chmod 755 "$E2E_TMP"
chmod 1777 "$E2E_TMP/sticky"
cp "$E2E_TMP/pages.journal" "$E2E_TMP/sticky/Quendra.db-journal"
if [ "$(id -u)" -eq 0 ]; then
  (cd "$E2E_TMP/sticky" && exec setpriv --reuid=65534 --regid=65534 --clear-groups "$QUENDRA") >/dev/null 2>"$E2E_TMP/err" &
  pid=$!
  E2E_PIDS="${E2E_PIDS:-} $pid"
  win=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "sticky directory: no main window: $(cat "$E2E_TMP/err")"
  cmp -s "$E2E_TMP/sticky/Quendra.db" "$E2E_TMP/pristine.db" || e2e_fail "sticky directory: the lexicon file was changed"
  e2e_focus "$win"
  xdotool key alt+F4
  box=$(e2e_wait_window "^Figyelem:$" 10) || e2e_fail "no exit question"
  e2e_focus "$box"
  xdotool key Return
  e2e_wait_exit "$pid" 10 || e2e_fail "sticky directory: did not end"
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "sticky directory: status $E2E_STATUS"
  [ "$(ls -A "$E2E_TMP/sticky")" = "Quendra.db-journal" ] || e2e_fail "sticky directory: left behind: $(ls -A "$E2E_TMP/sticky")"
  e2e_ok "sticky shared directory with another user's journal: the start works"
else
  echo "skip - sticky shared directory: a second user needs root"
fi

# A working directory whose name is not UTF-8 (Latin-2 "könyvek"): runs there and cleans up.
latin2="$E2E_TMP/k$(printf '\366')nyvek"
mkdir -p "$latin2"
expect_normal_start "$latin2"
[ -z "$(ls -A "$latin2")" ] || e2e_fail "left behind in the Latin-2 directory"
e2e_ok "working directory named in Latin-2: normal start and end"

# Settings files that cannot be used: the file and the key on standard error and in a box,
# status 1, and the working directory untouched. A FIFO must not hold the start up.
mkdir -p "$E2E_TMP/conf"
mkfifo "$E2E_TMP/conf/fifo.ini"
mkdir -p "$E2E_TMP/conf/dir.ini"
printf '\177ELF\002\001\001\000\000\000' >"$E2E_TMP/conf/binary.ini"
printf '[adserver]\nport=70000\n' >"$E2E_TMP/conf/port.ini"
printf '[adserver]\nhost=\n' >"$E2E_TMP/conf/host.ini"
printf '[adserver]\nTLS=required\n' >"$E2E_TMP/conf/typo.ini"
printf '[AdServer]\ntls=required\n' >"$E2E_TMP/conf/group.ini"
printf '[adserver]\ntls=required\ntls=off\n' >"$E2E_TMP/conf/twice.ini"
printf '[adserver]\ntls_ca=%s\n' "$E2E_TMP/conf/host.ini" >"$E2E_TMP/conf/ca.ini"
head -c 1100000 /dev/zero | tr '\0' x | sed '1s/^/[maker]\nname=/' >"$E2E_TMP/conf/huge.ini"
for case in "missing.ini|" "dir.ini|" "fifo.ini|" "binary.ini|" "port.ini|[adserver] port" "host.ini|[adserver] host" \
  "typo.ini|[adserver] TLS" "group.ini|[AdServer]" "twice.ini|[adserver] tls" "ca.ini|[adserver] tls_ca" "huge.ini|"; do
  name=${case%%|*} key=${case#*|}
  mkdir -p "$E2E_TMP/conf-work"
  QUENDRA_CONFIG="$E2E_TMP/conf/$name" expect_refusal "$E2E_TMP/conf-work" "Hibás beállítófájl: $E2E_TMP/conf/$name"
  grep -qF -- "$key" "$E2E_TMP/err" || e2e_fail "$name: key '$key' not named: $(cat "$E2E_TMP/err")"
  [ -z "$(ls -A "$E2E_TMP/conf-work")" ] || e2e_fail "$name: the working directory was touched"
  e2e_ok "settings file $name: refused with its name${key:+ and $key}"
done

# A password in a settings file anyone may read: a warning on standard error, a normal start.
printf '[adserver]\nhost=127.0.0.1\nport=9\npassword=titok\n' >"$E2E_TMP/conf/open.ini"
chmod 644 "$E2E_TMP/conf/open.ini"
mkdir -p "$E2E_TMP/warned"
(cd "$E2E_TMP/warned" && QUENDRA_CONFIG="$E2E_TMP/conf/open.ini" exec "$QUENDRA") >/dev/null 2>"$E2E_TMP/err" &
pid=$!
E2E_PIDS="${E2E_PIDS:-} $pid"
win=$(e2e_wait_window "^ Quendra:$" 30) || e2e_fail "no main window with a readable password file"
grep -qF "$E2E_TMP/conf/open.ini" "$E2E_TMP/err" || e2e_fail "no warning: $(cat "$E2E_TMP/err")"
grep -q "jelszót" "$E2E_TMP/err" || e2e_fail "warning does not mention the password"
! grep -q "titok" "$E2E_TMP/err" || e2e_fail "the password reached standard error"
e2e_focus "$win"
xdotool key alt+F4
box=$(e2e_wait_window "^Figyelem:$" 10) || e2e_fail "no exit question"
e2e_focus "$box"
xdotool key Return
e2e_wait_exit "$pid" 10 || e2e_fail "did not end"
e2e_ok "password readable by others: warned on standard error"
