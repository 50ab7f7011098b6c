# Shared by the end-to-end tests: a private X display with a window manager, and helpers that
# drive the real program through it as a person would. Source it; it cleans up on exit.

e2e_fail() { echo "FAIL: $*" >&2; [ -n "${E2E_SHOTS:-}" ] && e2e_shot "failure"; exit 1; }
e2e_ok() { echo "ok - $*"; }

e2e_start_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${E2E_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    E2E_XVFB=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    if xdpyinfo >/dev/null 2>&1; then
      openbox >/dev/null 2>&1 &
      E2E_WM=$!
      sleep 0.5
      return 0
    fi
    kill "$E2E_XVFB" 2>/dev/null || true
  done
  e2e_fail "no free X display"
}

e2e_cleanup() {
  [ -n "${E2E_PIDS:-}" ] && kill $E2E_PIDS 2>/dev/null || true
  [ -n "${E2E_WM:-}" ] && kill "$E2E_WM" 2>/dev/null || true
  [ -n "${E2E_XVFB:-}" ] && kill "$E2E_XVFB" 2>/dev/null || true
  [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# e2e_wait_window REGEX [SECONDS] -> prints the window id of a visible window whose name matches
e2e_wait_window() {
  local re="$1" secs="${2:-20}" id
  for _ in $(seq 1 $((secs * 10))); do
    id=$(xdotool search --onlyvisible --name "$re" 2>/dev/null | tail -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# e2e_wait_gone REGEX [SECONDS]
e2e_wait_gone() {
  local re="$1" secs="${2:-10}"
  for _ in $(seq 1 $((secs * 10))); do
    xdotool search --onlyvisible --name "$re" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# e2e_wait_exit PID [SECONDS] -> sets E2E_STATUS to the exit status
e2e_wait_exit() {
  local pid="$1" secs="${2:-10}"
  for _ in $(seq 1 $((secs * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"; E2E_STATUS=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

e2e_focus() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"; sleep 0.2; }

e2e_shot() { [ -n "${E2E_SHOTS:-}" ] && mkdir -p "$E2E_SHOTS" && import -window root "$E2E_SHOTS/$1.png"; return 0; }
