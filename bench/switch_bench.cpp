// SPDX-License-Identifier: GPL-3.0-or-later
// Sheet switching with ten sheets of 1 MB each, and loading a 20 MB sheet
// into the editor, on the real window (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/MainWindow.h"
#include "platform/TextEditor.h"
#include "sheets/LineFile.h"
#include "sheets/RecoveryFiles.h"

namespace {

std::string Sheet(std::size_t bytes, char tag) {
  std::string text;
  text.reserve(bytes + 64);
  int i = 0;
  while (text.size() < bytes) {
    text += "Zeile ";
    text += std::to_string(i++);
    text += ' ';
    text += tag;
    text += " etwas Text\r\n";
  }
  return text;
}

// A portable copy in `dir`: its sheets are in dir/bin/datenblatt.
kladdo::Environment PortableEnvironment(const QTemporaryDir& dir) {
  kladdo::Environment env;
  env.executablePath = dir.path().toStdString() + "/bin/kladdo";
  env.dataHome = dir.path().toStdString() + "/home";
  env.locale = QLocale(QLocale::German);
  env.now = [] { return QDateTime::currentDateTime(); };
  env.screenSize = [] { return QSize(1920, 1080); };
  return env;
}

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<kladdo::MainWindow> window;

  // Ten sheets of 1 MB; sheet a of `firstBytes` when given.
  explicit Fixture(std::size_t firstBytes = 1000000) {
    QDir().mkpath(dir.path() + "/bin/datenblatt");
    for (int n = 1; n <= 10; ++n)
      if (!kladdo::WriteFileAtomic(dir.path().toStdString() + "/bin/datenblatt/" + (n < 10 ? "0" : "") +
                                       std::to_string(n) + ".txt",
                                   Sheet(n == 1 ? firstBytes : 1000000, static_cast<char>('a' + n)))
               .ok())
        std::abort();
    const kladdo::Environment env = PortableEnvironment(dir);
    window = std::make_unique<kladdo::MainWindow>(env);
    window->show();
    if (!QTest::qWaitFor([&] { return window->initialised(); }, 10000)) std::abort();
  }
};

// A click on the next sheet's button until its text is painted; the counters
// give the median and the 90th percentile of the single switches.
void BM_SwitchSheet(benchmark::State& state) {
  Fixture f;
  int sheet = 1;
  std::vector<double> times;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    sheet = sheet % 10 + 1;
    f.window->sheetButton(sheet)->click();
    QCoreApplication::processEvents();
    f.window->editor()->viewport()->repaint();
    times.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  state.counters["p50_ms"] = times[times.size() / 2];
  state.counters["p90_ms"] = times[times.size() * 9 / 10];
}
BENCHMARK(BM_SwitchSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

void BM_Load20MBSheet(benchmark::State& state) {
  Fixture f;
  const kladdo::Lines big = kladdo::SplitLines(Sheet(20000000, 'x'));
  for (auto _ : state) {
    f.window->editor()->SetLines(big);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_Load20MBSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

// A start with a 100 MB sheet a: from making the window until its text is
// painted. Peak memory is best read from the whole process (bench/startup.sh).
void BM_StartWithA100MBSheet(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/bin/datenblatt");
    if (!kladdo::WriteFileAtomic(dir.path().toStdString() + "/bin/datenblatt/01.txt", Sheet(100'000'000, 'a')).ok())
      std::abort();
    const kladdo::Environment env = PortableEnvironment(dir);
    state.ResumeTiming();
    auto window = std::make_unique<kladdo::MainWindow>(env);
    window->show();
    window->editor()->viewport()->repaint();
    state.PauseTiming();
    if (!QTest::qWaitFor([&] { return window->initialised(); }, 60000)) std::abort();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartWithA100MBSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Typing at the end of a 50 MB sheet a through the window, a key every 40 ms
// with pauses, while the journal flushes on its own timers (after a pause and
// at least once a second). The counter is the longest single pass of the
// event loop: what a key or a scroll may have had to wait for. The first key
// after the sheet came in (when the journal starts) is included.
void BM_TypingInA50MBSheetLongestWait(benchmark::State& state) {
  Fixture f(50'000'000);
  kladdo::TextEditor* editor = f.window->editor();
  editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  double longest = 0;
  auto pass = [&] {
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    editor->viewport()->repaint();
    longest = std::max(longest, t.nsecsElapsed() / 1e6);
  };
  for (auto _ : state) {
    for (int key = 0; key < 60; ++key) {
      QElapsedTimer t;
      t.start();
      QTest::keyClick(editor, Qt::Key_X);
      pass();
      // A pause of 300 ms after every 20 keys lets the idle flush come.
      const int gap = key % 20 == 19 ? 300 : 40;
      QElapsedTimer wait;
      wait.start();
      while (wait.elapsed() < gap) pass();
    }
  }
  state.counters["longest_wait_ms"] = longest;
}
BENCHMARK(BM_TypingInA50MBSheetLongestWait)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The write that follows a pause in typing: the current sheet (1 MB) into its
// recovery file, renamed into place and the folder synced.
void BM_RecoveryWrite(benchmark::State& state) {
  QTemporaryDir dir;
  kladdo::RecoveryFiles recovery(kladdo::DataFolder(dir.path().toStdString(), "kladdo.ini"), "bench");
  const kladdo::Lines lines = kladdo::SplitLines(Sheet(1000000, 'r'));
  for (auto _ : state) {
    if (!recovery.Write(1, lines).ok()) {
      state.SkipWithError("recovery write failed");
      break;
    }
  }
}
BENCHMARK(BM_RecoveryWrite)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
