#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Long lines: Kladdo, a bare QScintilla widget on Kladdo's QScintilla and a
# bare widget on Debian's shared QScintilla (as a user's other programs have
# it), run in turns; prints the median of each figure and Kladdo's share of
# Debian's time. Figures only: nothing here passes or fails.
#   bench/longline.sh [rounds]      (default 3; builds into build-bench first)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
build=build-bench
"./scripts/install-deps.sh"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKLADDO_BUILD_BENCH=ON -DKLADDO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target longline_bench longline_system_bench >/dev/null
export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d "${TMPDIR:-/tmp}/kladdo-longline.XXXXXX")
trap 'rm -rf "$out"' EXIT

for round in $(seq "$rounds"); do
  echo "round $round of $rounds" >&2
  # One family a run: the CSV writer wants the same counters in every row.
  for family in LoadUntilDrawn StepsAfterLoad; do
    "$build/bench/longline_bench" --benchmark_format=csv --benchmark_filter="^BM_$family/" >"$out/own.$round.$family.csv" 2>"$out/err" || { cat "$out/err" >&2; exit 1; }
    "$build/bench/longline_system_bench" --benchmark_format=csv --benchmark_filter="^BM_$family/" >"$out/debian.$round.$family.csv" 2>"$out/err" || { cat "$out/err" >&2; exit 1; }
  done
done

echo "Load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $rounds rounds, medians in ms"
awk -F',' '
  function median(key,   n, i, j, t, v) {
    n = split(values[key], v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n == 0 ? "" : (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
  }
  FNR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); column[i] = $i }; next }
  {
    gsub(/"/, "")
    who = FILENAME ~ /debian/ ? "debian" : ($1 ~ /bare:0/ ? "kladdo" : "bare")
    text = $1 ~ /lines:0/ ? "one 20 MB line" : ($1 ~ /lines:1/ ? "500 lines of 100 kB" : "20 MB among short")
    if ($1 ~ /LoadUntilDrawn/) {
      values[text SUBSEP "text drawn" SUBSEP who] = values[text SUBSEP "text drawn" SUBSEP who] " " $3
    } else {
      for (i = 11; i <= NF; i++) if ($i != "") {
        figure = column[i]; sub(/_ms$/, "", figure); gsub(/_/, " ", figure)
        values[text SUBSEP figure SUBSEP who] = values[text SUBSEP figure SUBSEP who] " " $i
      }
    }
  }
  END {
    printf "%-20s %-16s %10s %14s %14s %10s\n", "text", "figure", "Kladdo", "bare (own)", "bare (Debian)", "Kladdo/D"
    split("one 20 MB line|500 lines of 100 kB|20 MB among short", texts, "|")
    split("text drawn|longest|page down|screen right|caret to end|type at end|caret to start|line end home|click", figures, "|")
    for (t = 1; t <= 3; t++) for (f = 1; f <= 9; f++) {
      k = median(texts[t] SUBSEP figures[f] SUBSEP "kladdo")
      b = median(texts[t] SUBSEP figures[f] SUBSEP "bare")
      d = median(texts[t] SUBSEP figures[f] SUBSEP "debian")
      printf "%-20s %-16s %10.1f %14.1f %14.1f %10s\n", texts[t], figures[f], k, b, d, (d > 0 ? sprintf("%.3f", k / d) : "")
    }
  }' "$out"/own.*.csv "$out"/debian.*.csv
