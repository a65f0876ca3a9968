// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file at 100 MB: three million pairs of another program with
// Kladdo's own pairs below them (the worst place for them), read as a start
// reads it and written as a close writes it. bench/settings_start.sh times
// the whole program with such a file.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "settings/KeyLines.h"
#include "settings/RememberedValues.h"
#include "settings/SettingsFile.h"
#include "settings/WindowPlace.h"
#include "sheets/LineFile.h"

namespace kladdo {
namespace {

std::string Pair(const std::string& key, const std::string& value) {
  return SettingKeyLine(key) + "\r\n" + value + "\r\n";
}

std::string ForeignPairs() {
  constexpr int kPairs = 3000000;  // 35 bytes each: 100 MB
  std::string text;
  text.reserve(static_cast<std::size_t>(kPairs) * 35);
  char line[64];
  for (int i = 0; i < kPairs; ++i) {
    std::snprintf(line, sizeof line,
                  "|\xC2\xB0"
                  "fremd.%07d\xC2\xB0|\r\nwert %07d\r\n",
                  i, i);
    text += line;
  }
  return text;
}

std::string OwnPairs() {
  return Pair(kKeyFontSize, "10") + Pair(kKeyTop, "120") + Pair(kKeyLeft, "80") + Pair(kKeyHeight, "600") +
         Pair(kKeyWidth, "800") + Pair(kKeyEditorWidth, "800") + Pair(kKeySaveAs, "/home/anna/brief.txt") +
         Pair(kKeyPlaceComputer, "laptop");
}

// The values a close stores, in its order.
SettingValues CloseValues() {
  SettingValues values{{kKeyFontSize, "11"}};
  const SettingValues place = PlaceValues(StoredPlace{100, 50, 700, 900, 900});
  values.insert(values.end(), place.begin(), place.end());
  values.emplace_back(kKeySaveAs, "/home/anna/brief.txt");
  values.emplace_back(kKeyPlaceComputer, "laptop");
  return values;
}

struct BigFile {
  QTemporaryDir dir;
  std::string path = dir.filePath("kladdo.ini").toStdString();
  std::string foreign = ForeignPairs();
};

BigFile& Big() {
  static BigFile big;
  return big;
}

// What a start asks of the shared file, the file read from the page cache.
void BM_StartReadsKeysBelowForeignPairs(benchmark::State& state) {
  BigFile& big = Big();
  (void)WriteFileAtomic(big.path, big.foreign + OwnPairs());
  for (auto _ : state) {
    SettingsFile settings([&big] { return big.path; });
    benchmark::DoNotOptimize(settings.ReadSetting(kKeyPlaceComputer));
    for (const char* key : {kKeyTop, kKeyLeft, kKeyHeight, kKeyWidth, kKeyEditorWidth, kKeyFontSize})
      benchmark::DoNotOptimize(settings.ReadIntSetting(key));
    benchmark::DoNotOptimize(settings.ReadSetting(kKeySaveAs));
  }
}
BENCHMARK(BM_StartReadsKeysBelowForeignPairs)->Unit(benchmark::kMillisecond);

// The search alone, the text in memory: every key a start asks, and one no file has.
void BM_FindKeyLinesInMemory(benchmark::State& state) {
  const std::string text = Big().foreign + OwnPairs();
  KeyLineIndex index({SettingKeyLine(kKeyTop), SettingKeyLine(kKeyLeft), SettingKeyLine(kKeyHeight),
                      SettingKeyLine(kKeyWidth), SettingKeyLine(kKeyEditorWidth), SettingKeyLine(kKeyFontSize),
                      SettingKeyLine(kKeySaveAs), SettingKeyLine(kKeyPlaceComputer), SettingKeyLine(kKeySearchText)});
  for (auto _ : state) {
    index.Reset();
    benchmark::DoNotOptimize(index.Find(text, SettingKeyLine(kKeyPlaceComputer)));
    benchmark::DoNotOptimize(index.Find(text, SettingKeyLine(kKeySearchText)));
  }
}
BENCHMARK(BM_FindKeyLinesInMemory)->Unit(benchmark::kMillisecond);

// A close whose values are all new to the file: one rewrite of 100 MB,
// synced to disk, and the file put back between rounds.
void BM_CloseStoresNewValues(benchmark::State& state) {
  BigFile& big = Big();
  const SettingValues values = CloseValues();
  for (auto _ : state) {
    state.PauseTiming();
    (void)WriteFileAtomic(big.path, big.foreign);
    SettingsFile settings([&big] { return big.path; });
    benchmark::DoNotOptimize(settings.ReadSetting(kKeyPlaceComputer));
    state.ResumeTiming();
    settings.WriteSettings(values);
  }
}
BENCHMARK(BM_CloseStoresNewValues)->Unit(benchmark::kMillisecond)->Iterations(5);

// A close that finds every value stored already: nothing is written.
void BM_CloseStoresSameValues(benchmark::State& state) {
  BigFile& big = Big();
  const SettingValues values = CloseValues();
  (void)WriteFileAtomic(big.path, big.foreign + OwnPairs());
  SettingsFile settings([&big] { return big.path; });
  settings.WriteSettings(values);
  for (auto _ : state) settings.WriteSettings(values);
  state.counters["writes"] = static_cast<double>(settings.writesToDisk());
}
BENCHMARK(BM_CloseStoresSameValues)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kladdo

BENCHMARK_MAIN();
