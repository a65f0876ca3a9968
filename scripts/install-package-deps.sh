#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that scripts/package.sh checks the .deb with:
# lintian, man (to render the manual page), the validators of the launcher and
# the AppStream file. Only what is missing is installed; through sudo when not root.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" lintian man-db groff-base appstream desktop-file-utils
