#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests that need an ordinary user (read-only folders mean nothing to
# root) as the user "kladdotest", created when missing; scripts/test.sh calls it
# when it runs as root. As an ordinary user they ran with the others already.
# A test that skips here fails the run: these must run for real.
#   scripts/test-as-user.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
filter_app='*AsUser*'
filter_sheets='LineFile.AReadOnlyFileIsNotReplaced:LineFile.ReadErrorsAreGerman:*AsUser*'
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: these tests ran with the others"
  exit 0
fi
"./scripts/install-deps.sh" passwd util-linux  # useradd and su
id kladdotest >/dev/null 2>&1 || useradd --create-home --shell /bin/bash kladdotest
work=$(mktemp -d /tmp/kladdo-asuser.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build/tests/app/app_tests" "$build/tests/sheets/sheets_tests" scripts/lsan.supp "$work/"
chmod 755 "$work" "$work"/*
mkdir "$work/tmp"
chown kladdotest "$work/tmp"
# The sanitizer build's settings go along (su starts a clean environment).
sanitizers="ASAN_OPTIONS='${ASAN_OPTIONS:-}' UBSAN_OPTIONS='${UBSAN_OPTIONS:-}'"
[ -n "${LSAN_OPTIONS:-}" ] && sanitizers+=" LSAN_OPTIONS='suppressions=$work/lsan.supp:print_suppressions=0'"
su kladdotest -s /bin/bash -c "cd '$work' && export QT_QPA_PLATFORM=offscreen TMPDIR='$work/tmp' $sanitizers &&
  ./app_tests --gtest_filter='$filter_app' && ./sheets_tests --gtest_filter='$filter_sheets'" | tee "$work/log"
# All of them ran, and none skipped. The count is the binaries' own: test
# names listed under the filters (indented lines are tests, the others suites).
count() { "$1" --gtest_list_tests --gtest_filter="$2" | grep -c '^  ' || true; }
expected=$(($(count "$build/tests/app/app_tests" "$filter_app") + $(count "$build/tests/sheets/sheets_tests" "$filter_sheets")))
ran=$(grep -c '^\[       OK \]' "$work/log" || true)
if grep -q '^\[  SKIPPED \]' "$work/log" || [ "$ran" -ne "$expected" ] || [ "$expected" -lt 6 ]; then
  echo "test-as-user: $ran of $expected tests ran for real" >&2
  exit 1
fi
echo "test-as-user: $ran of $expected tests ran for real"
