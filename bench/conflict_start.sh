#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A start that finds a sync tool's conflict copies beside a long history,
# against the same start without them: whole processes (offscreen), from exec
# to the window's first paint, the copies turned into versions, and a normal
# close. Boxes are logged instead of shown (the time a person takes to read
# them is not Kladdo's). The copies are put back before every run.
#   bench/conflict_start.sh BIN    COPIES=200 VERSIONS=10000 RUNS=20 by default
set -euo pipefail
bin=$(readlink -f "${1:?path to the kladdo binary}")
copies="${COPIES:-200}" versions="${VERSIONS:-10000}" runs="${RUNS:-20}"
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/install-e2e-deps.sh --bench)"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077
for side in with without; do
  mkdir -p "$work/$side/datenblatt/verlauf"
  cp "$bin" "$work/$side/kladdo"
  for n in 01 02 03 04 05 06 07 08 09 10; do
    for l in $(seq 1 40); do printf 'Zeile %02d von Blatt %s\r\n' "$l" "$n"; done >"$work/$side/datenblatt/$n.txt"
  done
done
# Versions of the last day, eight seconds apart: a history the pruning rule
# keeps whole, so that no run measures pruning.
letters=(a b c d e f g h i k)
now=$(date +%s)
(cd "$work/with/datenblatt/verlauf" &&
  for ((i = 0; i < versions; i++)); do
    printf 'Fassung %d\r\n' "$i" >"${letters[i % 10]}_$(date -d "@$((now - i * 8))" +%Y-%m-%d_%H-%M-%S).txt"
  done)
cp -a "$work/with/datenblatt/verlauf/." "$work/without/datenblatt/verlauf/"
mkdir -p "$work/copies"
for ((i = 0; i < copies; i++)); do
  n=$(printf '%02d' $((i % 10 + 1)))
  printf 'Text vom anderen Rechner %d\r\n' "$i" >"$work/copies/$n.sync-conflict-20261216-$(printf '%06d' "$i")-QZ5K3BC.txt"
done
cp -a "$work/with/datenblatt/verlauf" "$work/pristine"
# Before each run: the history as it was, the copies back, everything on disk.
prepare_with="rm -rf '$work/with/datenblatt/verlauf' && cp -a '$work/pristine' '$work/with/datenblatt/verlauf' && cp '$work/copies/'* '$work/with/datenblatt/' && sync"
prepare_without="rm -rf '$work/without/datenblatt/verlauf' && cp -a '$work/pristine' '$work/without/datenblatt/verlauf' && sync"
export QT_QPA_PLATFORM=offscreen KLADDO_QUIT_AFTER_START=1 KLADDO_TEST_DIALOG_LOG=/dev/null
hyperfine --runs "$runs" --warmup 2 \
  --prepare "$prepare_with" -n "$copies conflict copies, $versions versions" "$work/with/kladdo" \
  --prepare "$prepare_without" -n "no conflict copies, $versions versions" "$work/without/kladdo"
