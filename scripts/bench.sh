#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks (Release) and runs them all, then times the start of
# the real binary. Figures only: nothing here passes or fails.
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/install-deps.sh"
if ! command -v /usr/bin/time >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get install -y -qq time
fi
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKLADDO_BUILD_BENCH=ON -DKLADDO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)"
for b in build-bench/bench/*_bench; do
  echo "== $b"
  "$b"
done
bench/startup.sh build-bench/src/app/kladdo
