#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests that need an ordinary user (read-only folders mean nothing to
# root) as the user "kladdotest", created when missing. For CI, which runs as
# root; as an ordinary user they run in scripts/test.sh already.
#   scripts/test-as-user.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
filter_app='*AsUser*'
filter_sheets='LineFile.AReadOnlyFileIsNotReplaced:LineFile.ReadErrorsAreGerman'
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: these tests ran with the others"
  exit 0
fi
"./scripts/install-deps.sh" passwd util-linux  # useradd and su
id kladdotest >/dev/null 2>&1 || useradd --create-home --shell /bin/bash kladdotest
work=$(mktemp -d /tmp/kladdo-asuser.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build/tests/app/app_tests" "$build/tests/sheets/sheets_tests" "$work/"
chmod 755 "$work" "$work"/*
mkdir "$work/tmp"
chown kladdotest "$work/tmp"
su kladdotest -s /bin/bash -c "cd '$work' && export QT_QPA_PLATFORM=offscreen TMPDIR='$work/tmp' &&
  ./app_tests --gtest_filter='$filter_app' --gtest_brief=1 && ./sheets_tests --gtest_filter='$filter_sheets' --gtest_brief=1"
