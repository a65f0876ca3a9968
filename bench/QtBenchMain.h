// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For benchmarks that keep widgets between runs: they are destroyed through
// this once the benchmarks are done, while the QApplication still exists.
#include <functional>

void RunAtBenchEnd(std::function<void()> cleanup);
