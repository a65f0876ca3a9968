#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages Kladdo needs to build, run and test
# (rsvg-convert from librsvg2-bin draws the PNG icons from the SVG at build time).
# Only what is missing is installed; through sudo when not root.
# Further package names given as arguments are installed along with them.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libqscintilla2-qt6-dev libgl-dev
  # Qt's text layout engine, which places right-to-left words (cmake/qscintilla).
  qt6-base-private-dev
  # The build fetches Debian's QScintilla source package over HTTPS (the
  # certificates: a fresh system has none), unpacks and patches it
  # (cmake/qscintilla); Debian's shared library stays for
  # -DKLADDO_SYSTEM_QSCINTILLA=ON and the benchmarks.
  dpkg-dev patch ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  # Qt's own dialogs in German; the window icon drawn from the SVG at build time.
  qt6-translations-l10n librsvg2-bin
  fonts-liberation fonts-dejavu-core fontconfig
  # The differential test of the built QScintilla against Debian's compares with it.
  python3
  "$@"
)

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
