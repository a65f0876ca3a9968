# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by tests/e2e/x11_test.sh and scripts/screenshot.sh: a private
# desktop for one run of Kladdo. Nothing of the calling desktop leaks in and
# nothing is written outside $tmp; every process started is ended at exit.
#   x11_session_begin NAME EXE   makes $tmp, copies EXE to $tmp/app/kladdo (a
#                                portable copy: its sheets are in $data)
#   x11_start_desktop            Xvfb and openbox; sets DISPLAY; on failure
#                                prints their log and returns 1
#   wait_until SECONDS CMD...    polls CMD until it succeeds, at most SECONDS

pids=()

x11_cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$tmp"
}

# shellcheck source=wait-until.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait-until.sh"

x11_session_begin() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/kladdo-$1.XXXXXX")
  trap x11_cleanup EXIT
  unset WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
  export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache
  export XDG_DATA_HOME=$tmp/home/.local/share XDG_RUNTIME_DIR=$tmp/runtime
  export QT_QPA_PLATFORM=xcb
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$tmp/app"
  chmod 700 "$XDG_RUNTIME_DIR"
  cp "$2" "$tmp/app/kladdo"
  data=$tmp/app/datenblatt
}

x11_start_desktop() {
  # Xvfb picks a free display itself and writes its number once it accepts clients.
  rm -f "$tmp/display"
  # No auto-repeat: on a loaded machine a key xdotool holds a little long
  # would otherwise come twice.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -r 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  pids+=($!)
  if ! wait_until 20 test -s "$tmp/display"; then
    cat "$tmp/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$tmp/display")"
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  pids+=($!)
  if ! wait_until 20 wmctrl -m >/dev/null 2>&1; then
    cat "$tmp/openbox.log" >&2
    echo "openbox did not start on $DISPLAY" >&2
    return 1
  fi
}
