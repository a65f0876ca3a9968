// SPDX-License-Identifier: GPL-3.0-or-later
// "In allen Blättern suchen" with ten sheets of 1 MB and 1,000 versions
// (about 500 MB, near the history's 512 MB bound), German note text with a
// few hits: through the real window, from the search text set until the
// first hits are painted in the list and until the status says it is done;
// and the search alone, without the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "NotePadText.h"
#include "QtBenchMain.h"
#include "app/MainWindow.h"
#include "history/SheetHistory.h"
#include "platform/CaselessPattern.h"
#include "platform/TextEditor.h"
#include "search/AllSheetsSearch.h"
#include "sheets/LineFile.h"

namespace {

constexpr int kVersions = 1000;
constexpr std::size_t kSheetBytes = 1'000'000;
const std::string kFewHits = "Quittenmarmelade";

// Note text in the files' form (CR LF), with the search word in the lines given.
std::string FileText(std::size_t bytes, const std::string& tag, const std::vector<std::size_t>& hitLines) {
  const kladdo::Lines lines = kladdo::SplitLines(NotePadText(bytes));
  kladdo::Lines tagged = lines;
  for (std::size_t i = 0; i < tagged.size(); i += 97) tagged[i] += " " + tag;
  for (const std::size_t n : hitLines)
    if (n < tagged.size()) tagged[n] += " noch " + kFewHits + " kochen";
  return kladdo::JoinLines(tagged);
}

struct Folder {
  QTemporaryDir dir;
  std::string data;
  std::uint64_t versionBytes = 0;

  Folder() : data(dir.path().toStdString() + "/bin/datenblatt") {
    QDir().mkpath(QString::fromStdString(data + "/verlauf"));
    for (int n = 1; n <= 10; ++n) {
      // The word in the shown sheet "a", in "d" and at the end of "i".
      std::vector<std::size_t> hits;
      if (n == 1) hits = {1200};
      if (n == 4) hits = {9000};
      if (n == 9) hits = {16000};
      Write(data + "/" + (n < 10 ? "0" : "") + std::to_string(n) + ".txt",
            FileText(kSheetBytes, "Blatt " + std::to_string(n), hits));
    }
    // Earlier texts of the sheets: from a few kilobytes to a full megabyte,
    // newest first one every 40 minutes; three of them hold the word.
    const std::string base = FileText(kSheetBytes, "Fassung", {});
    const QDateTime newest(QDate(2026, 12, 16), QTime(6, 34, 9));
    for (int i = 0; i < kVersions; ++i) {
      const int sheet = i % 10 + 1;
      const std::size_t size = 10'000 + static_cast<std::size_t>((i * 7919) % kVersions) * kSheetBytes / kVersions;
      std::string text = "Fassung " + std::to_string(i) + "\r\n" + base.substr(0, size);
      if (i == 3 || i == 500 || i == 999) text += "Rezept: " + kFewHits + "\r\n";
      versionBytes += text.size();
      Write(data + "/verlauf/" + kladdo::VersionName(sheet, newest.addSecs(-2400LL * i), 1), text);
    }
  }
  static void Write(const std::string& path, const std::string& bytes) {
    if (!kladdo::WriteFileAtomic(path, bytes).ok()) std::abort();
  }
};

Folder& SharedFolder() {
  static Folder* folder = [] {
    auto* f = new Folder;
    RunAtBenchEnd([f] { delete f; });
    return f;
  }();
  return *folder;
}

kladdo::Environment PortableEnvironment(const std::string& dir) {
  kladdo::Environment env;
  env.executablePath = dir + "/bin/kladdo";
  env.dataHome = dir + "/home";
  env.stateHome = dir + "/state";
  env.cacheHome = dir + "/cache";
  env.locale = QLocale(QLocale::German);
  env.now = [] { return QDateTime::currentDateTime(); };
  env.screenSize = [] { return QSize(1920, 1080); };
  return env;
}

// Runs the event loop until `done`, waiting for events in between.
template <typename Done>
void ProcessUntil(Done done) {
  QElapsedTimer limit;
  limit.start();
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (limit.elapsed() > 60000) std::abort();
  }
}

// Arg 0: without versions, 1: with them. Counters: the medians of the time
// to the first hits painted and to the search's end, and the hits found.
void BM_SearchAllThroughTheWindow(benchmark::State& state) {
  Folder& folder = SharedFolder();
  auto window = std::make_unique<kladdo::MainWindow>(PortableEnvironment(folder.dir.path().toStdString()));
  window->show();
  if (!QTest::qWaitFor([&] { return window->initialised(); }, 20000)) std::abort();
  QTest::keyClick(static_cast<QWidget*>(window->editor()), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  auto* field = window->findChild<QLineEdit*>(QStringLiteral("searchAllText"));
  auto* versions = window->findChild<QCheckBox*>(QStringLiteral("searchAllVersions"));
  auto* list = window->findChild<QListView*>(QStringLiteral("searchAllHits"));
  auto* status = window->findChild<QLabel*>(QStringLiteral("searchAllStatus"));
  if (!field || !versions || !list || !status) std::abort();
  versions->setChecked(state.range(0) != 0);
  std::vector<double> first, last;
  int hits = 0;
  for (auto _ : state) {
    field->clear();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    field->setText(QString::fromStdString(kFewHits));
    ProcessUntil([&] { return list->model()->rowCount() > 0; });
    list->viewport()->repaint();
    first.push_back(t.nsecsElapsed() / 1e6);
    ProcessUntil([&] { return !status->text().startsWith(QStringLiteral("Suche läuft")); });
    list->viewport()->repaint();
    last.push_back(t.nsecsElapsed() / 1e6);
    hits = list->model()->rowCount();
  }
  std::sort(first.begin(), first.end());
  std::sort(last.begin(), last.end());
  state.counters["first_hits_ms"] = first[first.size() / 2];
  state.counters["last_hit_ms"] = last[last.size() / 2];
  state.counters["hits"] = hits;
  state.counters["versions_MB"] = state.range(0) ? static_cast<double>(folder.versionBytes) / 1e6 : 0;
  window.reset();
}
BENCHMARK(BM_SearchAllThroughTheWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

// The search alone on this thread, the same texts: the first batch and the end.
void BM_SearchAllSheetsAlone(benchmark::State& state) {
  Folder& folder = SharedFolder();
  kladdo::SearchJob job;
  job.text = kFewHits;
  job.find = [pattern = std::make_shared<const kladdo::CaselessPattern>(kFewHits)](std::string_view t) {
    return pattern->FindAll(t);
  };
  job.shownSheet = 1;
  std::array<std::string, 10> sheets;
  std::array<std::string_view, 10> texts;
  for (int n = 1; n <= 10; ++n) {
    std::string& bytes = sheets[static_cast<std::size_t>(n - 1)];
    if (!kladdo::ReadFileBytes(folder.data + "/" + (n < 10 ? "0" : "") + std::to_string(n) + ".txt", bytes).ok())
      std::abort();
    if (n == 1) bytes = kladdo::FileTextToEditorText(bytes);
    texts[static_cast<std::size_t>(n - 1)] = bytes;
  }
  job.TakeSheets(texts);
  kladdo::SheetHistory history(folder.data, [] { return QDateTime::currentDateTime(); });
  job.versionFolder = history.folder();
  for (const kladdo::HistoryVersion& v : history.ListAll())
    job.versions.push_back({v.path.substr(v.path.rfind('/') + 1), v.sheet, v.time, v.counter});
  std::vector<double> first, last;
  std::size_t hits = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    double firstAt = -1;
    const kladdo::SearchOutcome outcome = kladdo::SearchAllSheets(
        job, [] { return false; },
        [&](std::vector<kladdo::SearchHit>&&) {
          if (firstAt < 0) firstAt = t.nsecsElapsed() / 1e6;
        });
    first.push_back(firstAt);
    last.push_back(t.nsecsElapsed() / 1e6);
    hits = outcome.hits;
  }
  std::sort(first.begin(), first.end());
  std::sort(last.begin(), last.end());
  state.counters["first_hits_ms"] = first[first.size() / 2];
  state.counters["last_hit_ms"] = last[last.size() / 2];
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SearchAllSheetsAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

// The editor's pattern over 100 MB of note text, with the quick look and
// with the scan that decodes every character: a word without hits, one
// whose first two letters are frequent, a frequent pair itself, an umlaut.
void BM_CaselessPatternFindAll(benchmark::State& state) {
  static const std::string text = NotePadText(100'000'000);
  const char* const words[] = {"Quittenmarmelade", "Enzian", "en", "äpfel"};
  const kladdo::CaselessPattern pattern(words[state.range(0)]);
  std::size_t found = 0;
  for (auto _ : state) {
    found = state.range(1) ? pattern.FindAll(text).size() : pattern.FindAllByScan(text).size();
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_CaselessPatternFindAll)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"word", "quick"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
