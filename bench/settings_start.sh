#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A start with a very large settings file (kladdo.ini in the data folder)
# against the same start with an ordinary one: whole processes (offscreen),
# from exec until the window is up and closed again; medians of RUNS runs
# and the peak memory (maximum resident set size).
#   bench/settings_start.sh BIN      SIZE_MB=100 RUNS=9 by default
# The cases:
#   ordinary      the ini a first run leaves behind (eight pairs)
#   junk after    that ini, then SIZE_MB of foreign pairs (six million lines)
#   junk before   the foreign pairs first, Kladdo's own pairs at the very end
#   long line     one line of SIZE_MB first, Kladdo's own pairs below it
#   new keys      the foreign pairs alone, put back before every run: each
#                 close stores all of Kladdo's values into the big file
set -euo pipefail
bin=$(readlink -f "${1:?path to the kladdo binary}")
runs="${RUNS:-9}" size_mb="${SIZE_MB:-100}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077
export QT_QPA_PLATFORM=offscreen KLADDO_QUIT_AFTER_START=1 KLADDO_TEST_DIALOG_LOG=/dev/null
export XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache"

# A first run writes the ordinary ini.
mkdir -p "$work/first"
cp "$bin" "$work/first/kladdo"
"$work/first/kladdo" >/dev/null 2>&1
ordinary="$work/first/datenblatt/kladdo.ini"
[ -s "$ordinary" ] || { echo "the first run left no $ordinary"; exit 1; }

# Foreign pairs of 35 bytes, each key its own.
pairs=$((size_mb * 1048576 / 35))
awk -v n="$pairs" 'BEGIN { for (i = 0; i < n; i++) printf "|\302\260fremd.%07d\302\260|\r\nwert %07d\r\n", i, i }' \
  >"$work/junk"
head -c $((size_mb * 1048576)) /dev/zero | tr '\0' x >"$work/line"
printf '\r\n' >>"$work/line"

cases=("ordinary" "junk after" "junk before" "long line" "new keys")
make_ini() {
  case "$1" in
    "ordinary") cat "$ordinary" ;;
    "junk after") cat "$ordinary" "$work/junk" ;;
    "junk before") cat "$work/junk" "$ordinary" ;;
    "long line") cat "$work/line" "$ordinary" ;;
    "new keys") cat "$work/junk" ;;
  esac
}
for c in "${cases[@]}"; do
  dir="$work/${c// /-}"
  mkdir -p "$dir"
  cp -a "$work/first/datenblatt" "$dir/"
  cp "$bin" "$dir/kladdo"
  make_ini "$c" >"$dir/datenblatt/kladdo.ini"
  cp "$dir/datenblatt/kladdo.ini" "$dir/pristine.ini"
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for c in "${cases[@]}"; do
  dir="$work/${c// /-}"
  # One run not counted: the page cache holds the binary and the ini after it.
  "$dir/kladdo" >/dev/null 2>&1
  times=() rss=()
  for _ in $(seq "$runs"); do
    if [ "$c" = "new keys" ]; then
      cp "$dir/pristine.ini" "$dir/datenblatt/kladdo.ini"
      sync  # the copy's writes must not land in the run's own sync
    fi
    start=$(date +%s%N)
    /usr/bin/time -o "$work/time" -f '%M' "$dir/kladdo" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(((end - start) / 1000000))")
    rss+=("$(tail -1 "$work/time")")
  done
  printf '%-12s %4s MB ini: start and close median %5s ms, peak memory %7s KiB (%s runs)\n' "$c" \
    "$(($(stat -c %s "$dir/pristine.ini") / 1048576))" "$(median "${times[@]}")" "$(median "${rss[@]}")" "$runs"
done
