#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages for the desktop tests and the package check:
# a virtual X server with a window manager and the X tools that drive it
# (tests/e2e/x11_test.sh, scripts/screenshot.sh), the sync tools and what
# drives them for the two-computer test (tests/e2e/sync_test.sh: unshare gives
# each computer its host name, curl and jq talk to Syncthing's REST API), a
# session bus, the AT-SPI bus and registry and pyatspi for the screen-reader
# test (tests/a11y/a11y_test.sh), and the validators of the launcher and the
# AppStream file (scripts/package.sh).
#   scripts/install-e2e-deps.sh               what the tests need
#   scripts/install-e2e-deps.sh --screenshot  and ImageMagick for scripts/screenshot.sh
#   scripts/install-e2e-deps.sh --peers       and the editors bench/peers.sh compares
#                                             Kladdo with, a session bus, and the X
#                                             client libraries its probe is built on
#   scripts/install-e2e-deps.sh --bench       and inotify-tools and hyperfine for
#                                             bench/sync_latency.sh, bench/conflict_start.sh
# Only what is missing is installed; through sudo when not root.
set -euo pipefail

extra=(
  xvfb openbox xdotool wmctrl x11-utils x11-apps
  syncthing unison util-linux hostname curl jq
  dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi
  appstream desktop-file-utils
)
for option in "$@"; do
  case "$option" in
    --screenshot) extra+=(imagemagick) ;;
    --bench) extra+=(syncthing inotify-tools hyperfine) ;;
    --peers) extra+=(featherpad mousepad dbus-daemon dbus-bin libx11-dev libxtst-dev libxdamage-dev libxext-dev) ;;
    *) echo "install-e2e-deps: unknown option $option" >&2; exit 2 ;;
  esac
done
exec "$(dirname "$0")/install-deps.sh" "${extra[@]}"
