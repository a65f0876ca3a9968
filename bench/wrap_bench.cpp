// SPDX-License-Identifier: GPL-3.0-or-later
// Wrapping a 20 MB sheet of long lines at width 80.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tools/LineTools.h"

namespace {

// Times the wrapping of one generated sheet in three ways: line by line, joined into a single huge
// line, and through a scratch file on disk. The sheet is made once, on first use and before a
// timed loop starts, and the benchmarks share it read-only. Each reports its throughput from the
// size of the input text, not of the wrapped result.
constexpr std::size_t kSheetBytes = 20u * 1024u * 1024u;

// Lines of about 4 000 bytes: words of plain letters and umlauts, every
// seventh line one run without a space (hard breaks), every fifth indented.
kladdo::Lines MakeSheet() {
  // The literals are split before "e" because a hex escape takes in every hex digit that follows,
  // so "\x9Fe" would be one escape.
  const char* words[] = {"Geburtstag",
                         "am",
                         "\xC3\xA4pfel",
                         "Stra\xC3\x9F"
                         "e",
                         "12,50",
                         "und",
                         "Gr\xC3\xBC\xC3\x9F"
                         "e",
                         "x",
                         "Einkaufsliste",
                         "\xE2\x82\xAC"};
  kladdo::Lines lines;
  std::size_t total = 0;
  unsigned n = 0;
  while (total < kSheetBytes) {
    std::string line;
    // Targets run from 3000 to 4999 bytes: n = 3 gives 3000 + 1167 = 4167. The last piece added
    // may pass the target.
    const std::size_t target = 3000 + (n * 389) % 2000;
    if (n % 5 == 0) line = "    ";
    if (n % 7 == 3) {
      while (line.size() < target) line += "abcdefgh\xC3\xA4";
    } else {
      unsigned w = n;
      while (line.size() < target) {
        line += words[w % 10];
        line += (w % 11 == 0) ? "  " : " ";
        // Unsigned arithmetic wraps, and the seed is the line number, so every run wraps the same
        // text. The shift drops the lowest bits, which repeat quickly in such a generator.
        w = w * 1103515245u + 12345u;
        w >>= 3;
      }
    }
    // The 2 stands for a line end, which Bytes() leaves out.
    total += line.size() + 2;
    lines.push_back(std::move(line));
    ++n;
  }
  return lines;
}

const kladdo::Lines& Sheet() {
  static const kladdo::Lines sheet = MakeSheet();
  return sheet;
}

std::size_t Bytes(const kladdo::Lines& lines) {
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size();
  return total;
}

void BM_WrapLines(benchmark::State& state) {
  const kladdo::Lines& sheet = Sheet();
  for (auto _ : state) {
    kladdo::Lines out = kladdo::WrapLines(sheet, kladdo::kWrapWidth);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(sheet)));
}
BENCHMARK(BM_WrapLines)->Unit(benchmark::kMillisecond);

void BM_WrapOneHugeLine(benchmark::State& state) {
  std::string line;
  for (const auto& l : Sheet()) {
    line += l;
    line += ' ';
  }
  for (auto _ : state) {
    std::string out = kladdo::WrapLine(line, kladdo::kWrapWidth);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_WrapOneHugeLine)->Unit(benchmark::kMillisecond);

// The whole command: wrap, write the scratch file, read it back.
void BM_WrapThroughScratchFile(benchmark::State& state) {
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("kladdo-wrap-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string scratch = (dir / "zz.txt").string();
  const kladdo::Lines& sheet = Sheet();
  for (auto _ : state) {
    kladdo::Lines out;
    const kladdo::Result written = kladdo::WrapThroughScratchFile(sheet, scratch, out);
    if (!written.ok()) {
      // Leaving the loop, not the function, lets the folder still be removed below.
      state.SkipWithError(written.reason().c_str());
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(sheet)));
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_WrapThroughScratchFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
