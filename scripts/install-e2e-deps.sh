#!/usr/bin/env bash
# Installs the Debian 12 packages for the desktop tests and the package check:
# a virtual X server with a window manager and the X tools that drive it
# (tests/e2e/x11_test.sh, scripts/screenshot.sh), and the validators of the
# launcher and the AppStream file (scripts/package.sh).
#   scripts/install-e2e-deps.sh               what the tests need
#   scripts/install-e2e-deps.sh --screenshot  and ImageMagick for scripts/screenshot.sh
# Only what is missing is installed; through sudo when not root.
set -euo pipefail

PACKAGES=(
  xvfb openbox xdotool wmctrl x11-utils x11-apps
  appstream desktop-file-utils
)
if [ "${1:-}" = "--screenshot" ]; then PACKAGES+=(imagemagick); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
