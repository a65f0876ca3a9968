// SPDX-License-Identifier: GPL-3.0-or-later
// Reminder report over a very large sheet: 1,000,000 lines of about 40 bytes,
// 10,000 of them within ten days of today (Monday, 15 January 2024).
#include "reminders/Reminders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Builds the same text on each call: everything derives from the index i, with no random source,
// so runs stay comparable. Surname and first name pairs repeat every 40 lines.
std::string BigSheet() {
  constexpr int kLines = 1000000;
  constexpr int kEveryInWindow = 100;  // 10,000 lines in the window
  const char* const surnames[] = {"M\xC3\xBCller", "Schmidt", "Schneider", "Fischer",
                                  "Weber",          "Meyer",   "Wagner",    "Becker"};
  const char* const firstNames[] = {"Hans", "Anna", "J\xC3\xBCrgen", "Petra", "Karl-Heinz"};
  std::string text;
  text.reserve(static_cast<std::size_t>(kLines) * 42);
  char buf[128];
  for (int i = 0; i < kLines; ++i) {
    // Stops at 28 so that the day exists in February too.
    int day = 1 + i % 28;
    int month = 2 + i % 11;  // February to December: far from mid-January
    if (i % kEveryInWindow == 0) {
      // i / 100 counts the January lines: i = 0 gives day 5, i = 2000 day 25, i = 2100 day 5
      // again.
      day = 5 + (i / kEveryInWindow) % 21;  // 5 to 25 January
      month = 1;
    }
    const char* surname = surnames[i % 8];
    const char* first = firstNames[(i / 8) % 5];
    // Every tenth line has no date. January lines have i % 10 == 0, so none of them is lost here.
    if (i % 10 == 3) {
      std::snprintf(buf, sizeof buf, "Anruf bei %s %s wegen Termin", first, surname);
    } else {
      // The padding counts bytes: "Jürgen" takes 7, so it gets 5 blanks.
      std::snprintf(buf, sizeof buf, "%s, %-12s %02d.%02d.%04d Geburtstag", surname, first,
                    day, month, 1940 + i % 80);
    }
    text += buf;
    text += "\r\n";
  }
  return text;
}

void BM_BuildReminderReport(benchmark::State& state) {
  const std::string sheet = BigSheet();
  std::size_t reportSize = 0;
  std::size_t reportLines = 0;
  for (auto _ : state) {
    const std::string report = kladdo::BuildReminderReport(sheet, 15, 1, 2024);
    reportSize = report.size();
    benchmark::DoNotOptimize(report.data());
    // Counting lines is kept out of the measured time; freeing the report, after ResumeTiming, is
    // within it.
    state.PauseTiming();
    // Reset so that the counter shows one report, not the sum over iterations.
    reportLines = 0;
    for (std::size_t p = report.find('\n'); p != std::string::npos; p = report.find('\n', p + 1)) {
      ++reportLines;
    }
    state.ResumeTiming();
  }
  state.counters["sheet_MB"] = static_cast<double>(sheet.size()) / 1e6;
  state.counters["report_bytes"] = static_cast<double>(reportSize);
  state.counters["report_lines"] = static_cast<double>(reportLines);
  // Throughput is measured on the sheet read, not on the report written.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(sheet.size()));
}
BENCHMARK(BM_BuildReminderReport)->Unit(benchmark::kMillisecond);

void BM_ReminderLine(benchmark::State& state) {
  const int today = kladdo::DayNumber(15, 1, 2024);
  for (auto _ : state) {
    // One day ahead of today; the next call's date is 183 days ahead. The reported time covers
    // both calls.
    benchmark::DoNotOptimize(kladdo::ReminderLine("Meier, Hans  16.01.1961 Geburtstag", 2024, today));
    benchmark::DoNotOptimize(kladdo::ReminderLine("Meier, Anna  16.07.1961 Geburtstag", 2024, today));
  }
}
BENCHMARK(BM_ReminderLine);

}  // namespace

BENCHMARK_MAIN();
