// SPDX-License-Identifier: GPL-3.0-or-later
// The editor with big sheets, on the real widget (offscreen): a keystroke and
// a scrolled line at the end of a 50 MB sheet, highlight-all on a 10 MB sheet
// and typing while its marks are active. Each step includes the repaint.
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DKLADDO_BUILD_BENCH=ON
//   cmake --build build-rel --target editor_bench && build-rel/bench/editor_bench
#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "NotePadText.h"
#include "QtBenchMain.h"
#include "platform/TextEditor.h"

namespace {

using S = QsciScintillaBase;


class Editor {
 public:
  explicit Editor(std::size_t bytes) {
    editor_ = std::make_unique<kladdo::TextEditor>();
    editor_->resize(876, 567);
    editor_->SetText(NotePadText(bytes));
    editor_->show();
    if (!QTest::qWaitForWindowExposed(editor_.get())) std::abort();
    editor_->activateWindow();
    editor_->setFocus();
    editor_->SendScintilla(S::SCI_DOCUMENTEND);
    QApplication::processEvents();
  }
  kladdo::TextEditor& operator*() { return *editor_; }
  kladdo::TextEditor* get() { return editor_.get(); }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QTest::sendKeyEvent(QTest::Press, editor_.get(), key, text, modifiers);
    QTest::sendKeyEvent(QTest::Release, editor_.get(), key, text, modifiers);
    editor_->viewport()->repaint();
  }

 private:
  std::unique_ptr<kladdo::TextEditor> editor_;
};

// Made at first use and kept for the following benchmarks.
Editor& Kept(std::unique_ptr<Editor>& slot, std::size_t bytes) {
  if (!slot) {
    slot = std::make_unique<Editor>(bytes);
    RunAtBenchEnd([&slot] { slot.reset(); });
  }
  return *slot;
}

std::unique_ptr<Editor> big, medium;

Editor& Big() { return Kept(big, 50'000'000); }

Editor& Medium() { return Kept(medium, 10'000'000); }

// Typing a letter and taking it back, at the end of 50 MB: two keystrokes.
void BM_KeystrokeAtEnd50MB(benchmark::State& state) {
  Editor& e = Big();
  (*e).HighlightAll({});
  for (auto _ : state) {
    e.Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    e.Key(Qt::Key_Backspace);
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_KeystrokeAtEnd50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+Up and Ctrl+Down scroll by one line each, caret at the end of 50 MB.
void BM_ScrolledLineAtEnd50MB(benchmark::State& state) {
  Editor& e = Big();
  for (auto _ : state) {
    e.Key(Qt::Key_Up, Qt::ControlModifier);
    e.Key(Qt::Key_Down, Qt::ControlModifier);
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_ScrolledLineAtEnd50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same keystrokes while a screen reader listens: QScintilla's own bridge.
void BM_KeystrokeAtEnd50MBWithScreenReader(benchmark::State& state) {
  Editor& e = Big();
  QAccessible::setActive(true);
  for (auto _ : state) {
    e.Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    e.Key(Qt::Key_Backspace);
  }
  QAccessible::setActive(false);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_KeystrokeAtEnd50MBWithScreenReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Marking every occurrence in 10 MB (the removal is not timed): the call
// itself (what is in view), and the longest pass of the event loop while the
// rest is marked in slices (what typing may have to wait for). The counter
// "all_ms" is the time until every occurrence is marked.
void BM_HighlightAll10MB(benchmark::State& state, const char* text) {
  Editor& e = Medium();
  double longestSlice = 0, untilDone = 0;
  for (auto _ : state) {
    QElapsedTimer all;
    all.start();
    (*e).HighlightAll(text);
    state.PauseTiming();
    while ((*e).HighlightPending()) {
      QElapsedTimer slice;
      slice.start();
      QCoreApplication::processEvents();
      longestSlice = std::max(longestSlice, slice.nsecsElapsed() / 1e6);
    }
    untilDone = std::max(untilDone, all.nsecsElapsed() / 1e6);
    (*e).HighlightAll({});
    state.ResumeTiming();
  }
  state.counters["longest_slice_ms"] = longestSlice;
  state.counters["all_ms"] = untilDone;
}
BENCHMARK_CAPTURE(BM_HighlightAll10MB, Geburtstag, "geburtstag")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_HighlightAll10MB, Umlaut, "ÜBER")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_HighlightAll10MB, OneLetter, "e")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Typing in the middle of 10 MB with the marks active.
void BM_KeystrokeWithMarks10MB(benchmark::State& state) {
  Editor& e = Medium();
  (*e).HighlightAll("e");
  const long middle = (*e).SendScintilla(S::SCI_POSITIONFROMLINE, (*e).SendScintilla(S::SCI_GETLINECOUNT) / 2);
  (*e).SendScintilla(S::SCI_GOTOPOS, static_cast<unsigned long>(middle));
  for (auto _ : state) {
    e.Key(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    e.Key(Qt::Key_Backspace);
  }
  (*e).HighlightAll({});
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_KeystrokeWithMarks10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Replacing the whole text as one edit, as the line tools do: every line
// turns changed in the change bar.
void BM_ReplaceWholeText10MB(benchmark::State& state) {
  Editor& e = Medium();
  const std::string text = NotePadText(10'000'000);
  for (auto _ : state) {
    (*e).SendScintilla(S::SCI_SETTARGETRANGE, 0UL, (*e).SendScintilla(S::SCI_GETLENGTH));
    (*e).SendScintilla(S::SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()), text.data());
    (*e).viewport()->repaint();
  }
}
BENCHMARK(BM_ReplaceWholeText10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Loading a 50 MB sheet into the editor.
void BM_SetText50MB(benchmark::State& state) {
  Editor& e = Big();
  const std::string text = NotePadText(50'000'000);
  for (auto _ : state) (*e).SetText(text);
}
BENCHMARK(BM_SetText50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
