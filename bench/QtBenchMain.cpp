// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the benchmarks inside one QApplication, offscreen unless a display is chosen.
#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <vector>

namespace {
std::vector<std::function<void()>>& Cleanups() {
  static std::vector<std::function<void()>> cleanups;
  return cleanups;
}
}  // namespace

void RunAtBenchEnd(std::function<void()> cleanup) { Cleanups().push_back(std::move(cleanup)); }

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Widgets must go before the application does.
  for (auto it = Cleanups().rbegin(); it != Cleanups().rend(); ++it) (*it)();
  Cleanups().clear();
  return 0;
}
