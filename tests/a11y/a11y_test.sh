#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader gets from the real program: Kladdo under a virtual X
# server and openbox, on a session bus of its own with its own accessibility
# bus and registry, read and listened to over AT-SPI by a11y_client.py
# (pyatspi) while xdotool presses the keys.
#   tests/a11y/a11y_test.sh <path of the built kladdo>
# Exits 77 (skipped) when pyatspi, Xvfb, openbox, the X tools or the AT-SPI
# daemons are missing (scripts/install-e2e-deps.sh installs them).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "skipped: $1"
  echo "a11y: 0 passed, 0 failed, 1 skipped"
  exit 77
}
fail() {
  echo "FAIL: $1"
  echo "a11y: 0 passed, 1 failed"
  exit 1
}

exe=${1:-}
if [ -z "$exe" ] || [ ! -x "$exe" ]; then
  fail "usage: $0 <path of the built kladdo> (got '${exe}')"
fi

launcher=/usr/libexec/at-spi-bus-launcher
registry=/usr/libexec/at-spi2-registryd
missing=()
for tool in Xvfb openbox xdotool wmctrl xprop dbus-daemon dbus-send "$launcher" "$registry"; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
# pyatspi comes with Debian's Python; a python3 of its own earlier on PATH lacks it.
python=
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import gi; gi.require_version("Atspi", "2.0"); import pyatspi' >/dev/null 2>&1; then
    python=$candidate
    break
  fi
done
[ -n "$python" ] || missing+=(pyatspi)
[ ${#missing[@]} -eq 0 ] || skip "not installed: ${missing[*]} (scripts/install-e2e-deps.sh installs them)"

# shellcheck source=../../scripts/x11-session.sh
. "$here/../../scripts/x11-session.sh"
x11_session_begin a11y "$exe"
export XDG_STATE_HOME=$tmp/home/.local/state
# GSettings without dconf: the bus launcher reads a setting.
export GSETTINGS_BACKEND=memory
unset AT_SPI_BUS_ADDRESS

# The bus launcher starts the accessibility bus as its child and ends it when
# it ends itself; should one outlive it, it goes by its process id.
launched=()
a11y_cleanup() {
  local pid
  x11_cleanup
  for pid in "${launched[@]}"; do
    kill "$pid" 2>/dev/null
  done
}
trap a11y_cleanup EXIT

x11_start_desktop || skip "the virtual desktop did not start"

# A session bus without service folders: nothing is started behind the
# test's back.
cat >"$tmp/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$tmp/session.conf" --nofork --print-address=3 3>"$tmp/bus" >"$tmp/dbus.log" 2>&1 &
pids+=($!)
wait_until 10 test -s "$tmp/bus" || { cat "$tmp/dbus.log"; fail "the session bus did not start"; }
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/bus")
export DBUS_SESSION_BUS_ADDRESS

"$launcher" --launch-immediately --a11y=1 --screen-reader=1 >"$tmp/launcher.log" 2>&1 &
launcher_pid=$!
pids+=("$launcher_pid")
a11y_bus=
bus_up() {
  a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
    sed 's/^ *//') && [ -n "$a11y_bus" ]
}
wait_until 10 bus_up || { cat "$tmp/launcher.log"; fail "the accessibility bus did not start"; }
read -ra launched < <(cat /proc/"$launcher_pid"/task/*/children 2>/dev/null | tr '\n' ' ')
echo "accessibility bus $a11y_bus"

# The registry is started here, so that the bus does not start one of its own.
AT_SPI_BUS_ADDRESS=$a11y_bus "$registry" >"$tmp/registry.log" 2>&1 &
registry_pid=$!
pids+=("$registry_pid")
registry_owner() {
  dbus-send --bus="$a11y_bus" --print-reply=literal --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{ print $NF }'
}
ours() { [ "$(registry_owner)" = "$registry_pid" ]; }
wait_until 10 ours || { cat "$tmp/registry.log"; fail "the registry is not this test's (owner '$(registry_owner)', ours $registry_pid)"; }

"$python" "$here/a11y_client.py" prepare "$data" || fail "the sheets could not be written to $data"

# The client listens before Kladdo starts: at its start Qt's bridge asks the
# registry which events anybody listens to.
"$python" "$here/a11y_client.py" check --ready "$tmp/listening" --started "$tmp/started" &
client_pid=$!
pids+=("$client_pid")
listening() { test -e "$tmp/listening" || ! kill -0 "$client_pid" 2>/dev/null; }
wait_until 20 listening

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
(cd "$tmp/app" && exec ./kladdo) >>"$tmp/kladdo.log" 2>&1 &
kladdo_pid=$!
pids+=("$kladdo_pid")
kladdo_window=
has_window() {
  kladdo_window=$(wmctrl -lp | awk -v p="$kladdo_pid" '$3 == p { print $1; exit }') && [ -n "$kladdo_window" ]
}
is_active() {
  local w
  w=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')
  [[ "$w" == 0x* ]] && [ $((w)) -eq $((kladdo_window)) ]
}
if wait_until 30 has_window; then
  # xdotool's keys go to the active window.
  wmctrl -ia "$kladdo_window"
  wait_until 10 is_active || echo "note: Kladdo did not become the active window"
  echo "$kladdo_pid $kladdo_window" >"$tmp/started.new"
else
  echo "none" >"$tmp/started.new"
fi
mv "$tmp/started.new" "$tmp/started"
wait "$client_pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "--- Kladdo's output ---"
  cat "$tmp/kladdo.log"
fi
exit "$status"
