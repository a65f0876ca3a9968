#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from
# a copy of its seed corpus in fuzz/corpus/<target>/.
#   scripts/fuzz.sh                          every target, 20 s each, built in build-fuzz/
#   FUZZ_SECONDS=300 scripts/fuzz.sh fuzz_wrap   one target, longer
#   FUZZ_BUILD_DIR=/elsewhere scripts/fuzz.sh    another build folder
# Exits non-zero when a target fails; the failing input is kept in the work
# folder named in the output and belongs in a test row of its library.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang and its runtime (libFuzzer and the sanitizers) are needed only here.
"./scripts/install-deps.sh" clang libclang-rt-14-dev

seconds="${FUZZ_SECONDS:-20}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_lines fuzz_settings fuzz_reminder fuzz_amount fuzz_wrap fuzz_journal fuzz_utf16 fuzz_handover)
fi

# Amounts longer than 255 characters are not read at all; a little beyond
# that is enough. The UTF-16 count is checked at every byte of its input, and
# a line or two show every case. The others take whole sheets of text.
max_len() {
  case "$1" in
    fuzz_amount) echo 1024 ;;
    fuzz_utf16) echo 512 ;;
    *) echo 4096 ;;
  esac
}

CC=clang CXX=clang++ cmake -S fuzz -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# The work folder lies outside the repository: the corpus copies grow there
# and the settings target writes its files there. A tmpfs when there is
# one, since every settings write syncs the file system.
base="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work="$(mktemp -d "$base/kladdo-fuzz.XXXXXX")"
keep=0
trap '[ "$keep" -eq 1 ] || rm -rf "$work"' EXIT

export TMPDIR="$work"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

passed=0
failed=0
for t in "${targets[@]}"; do
  corpus="$work/corpus/$t"
  crashes="$work/crashes/$t"
  log="$work/$t.log"
  mkdir -p "$corpus" "$crashes"
  cp fuzz/corpus/"$t"/* "$corpus"/
  start=$(date +%s%N)
  rc=0
  "$build/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1 || rc=$?
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  time_text="$((elapsed / 1000)).$(printf '%03d' $((elapsed % 1000))) s"
  if [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
    echo "$t: ${runs:-?} executions in $time_text"
  else
    failed=$((failed + 1))
    keep=1
    echo "$t: FAILED (exit $rc) after ${runs:-?} executions in $time_text"
    grep -E 'invariant broken|ERROR:|SUMMARY:|runtime error' "$log" | head -n 10 | sed 's/^/  /' || true
    for input in "$crashes"/*; do
      [ -e "$input" ] || continue
      echo "  input: $input ($(wc -c <"$input") bytes)"
      od -An -c "$input" | head -n 8 | sed 's/^/   /'
    done
    echo "  log: $log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
