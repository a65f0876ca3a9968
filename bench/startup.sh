#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process start of the real binary (offscreen): from exec to the end of
# the first paint's initialisation and a normal close; median of several runs
# and the peak memory (maximum resident set size).
#   HISTORY_VERSIONS=N bench/startup.sh BIN   with ten sheets of 1 KB and N versions
#                                             in datenblatt/verlauf (N=0: no history)
#   CONFLICT_COPIES=N                         and N sync-tool conflict copies of the
#                                             sheets, put back before every run (each
#                                             start turns them into versions)
set -euo pipefail
bin="${1:?path to the kladdo binary}"
runs="${RUNS:-9}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin" "$work/kladdo"
export QT_QPA_PLATFORM=offscreen KLADDO_QUIT_AFTER_START=1
if [ -n "${HISTORY_VERSIONS:-}" ]; then
  mkdir -p "$work/datenblatt/verlauf"
  for n in 01 02 03 04 05 06 07 08 09 10; do
    for l in $(seq 1 40); do printf 'Zeile %02d von Blatt %s\r\n' "$l" "$n"; done >"$work/datenblatt/$n.txt"
  done
  letters=(a b c d e f g h i k)
  # Ten minutes apart from 2023 on; with conflict copies, eight seconds apart
  # back from now, so that the history is one the pruning rule keeps whole
  # (a start that prunes thousands of old versions measures the pruning).
  newest=1700000000 step=600
  [ -n "${CONFLICT_COPIES:-}" ] && newest=$(date +%s) step=8
  (cd "$work/datenblatt/verlauf" &&
    for ((i = 0; i < HISTORY_VERSIONS; i++)); do
      printf 'Fassung %d\r\n' "$i" >"${letters[i % 10]}_$(date -d "@$((newest - i * step))" +%Y-%m-%d_%H-%M-%S).txt"
    done)
fi
if [ -n "${CONFLICT_COPIES:-}" ]; then
  mkdir -p "$work/datenblatt" "$work/copies"
  for ((i = 0; i < CONFLICT_COPIES; i++)); do
    n=$(printf '%02d' $((i % 10 + 1)))
    printf 'Text vom anderen Rechner %d\r\n' "$i" >"$work/copies/$n.sync-conflict-20261216-$(printf '%06d' "$i")-QZ5K3BC.txt"
  done
  cp -a "$work/datenblatt" "$work/pristine"
fi
times=() ; rss=()
for _ in $(seq "$runs"); do
  if [ -n "${CONFLICT_COPIES:-}" ]; then
    rm -rf "$work/datenblatt" && cp -a "$work/pristine" "$work/datenblatt"
    if [ "$CONFLICT_COPIES" -gt 0 ]; then cp "$work/copies/"* "$work/datenblatt/"; fi
    # The copy's writes must not land in the run's first fsync.
    sync
  fi
  /usr/bin/time -o "$work/time" -f '%e %M' "$work/kladdo" >/dev/null 2>&1
  out=$(tail -1 "$work/time")
  times+=("$(echo "$out" | cut -d' ' -f1)")
  rss+=("$(echo "$out" | cut -d' ' -f2)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "start to first paint and close: median $(median "${times[@]}") s over $runs runs"
echo "peak memory: median $(median "${rss[@]}") KiB"
