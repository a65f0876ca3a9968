// SPDX-License-Identifier: GPL-3.0-or-later
// Sheets with very long lines, on the real widget (offscreen), side by side
// with a bare QScintilla widget in the same run: the time until the text is
// drawn after loading it, and then the longest single step of scrolling,
// moving the caret to the end, Home and End, a click and typing at the end.
// Each step includes the repaint, as the user sees it.
//
// Kladdo links the QScintilla it builds itself; a user's other QScintilla
// programs use Debian's shared library. longline_bench runs Kladdo's editor
// and a bare widget on Kladdo's QScintilla, longline_system_bench (the same
// source built against Debian's library) the bare widget on Debian's; the
// two cannot share one process, their classes have the same names.
// bench/longline.sh runs them in turns and prints the medians side by side.
//
//   ./scripts/bench.sh, or build-bench/bench/longline_bench after it
#include <benchmark/benchmark.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef KLADDO_BENCH_SYSTEM_QSCINTILLA
#include "platform/TextEditor.h"
#endif

namespace {

using S = QsciScintillaBase;

// The font size Kladdo is designed for.
constexpr int kFontSize = 13;

#ifndef KLADDO_BENCH_SYSTEM_QSCINTILLA
static_assert(kFontSize == kladdo::TextEditor::kDesignedFontSize);
#endif

// Arguments of both benchmarks: the editor (0 Kladdo, 1 a bare widget), the text.
#ifdef KLADDO_BENCH_SYSTEM_QSCINTILLA
const std::vector<std::vector<int64_t>> kArgs = {{1}, {0, 1, 2}};
#else
const std::vector<std::vector<int64_t>> kArgs = {{0, 1}, {0, 1, 2}};
#endif

// Words of a note pad, umlauts included, strung together without line breaks.
std::string LongLine(std::size_t bytes) {
  static const char* const kWords[] = {"Einkaufen", "Äpfel", "Birnen", "Brot", "Käse", "Wochenende",
                                       "Geburtstag", "Jürgen", "25,90", "EUR", "Termin", "über"};
  std::string text;
  text.reserve(bytes + 16);
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += kWords[(i * 7 + i / 13) % 12];
    text += ' ';
  }
  text.resize(bytes);
  return text;
}

// 20 MB in one line, 50 MB as 500 lines of 100 kB, or the 20 MB line among
// 60 short lines (a note with one line pasted into it).
std::string LongLines(int kind) {
  if (kind == 0) return LongLine(20'000'000);
  std::string text;
  if (kind == 2) {
    for (int i = 0; i < 20; ++i) text += LongLine(40) + '\n';
    text += LongLine(20'000'000) + '\n';
    for (int i = 0; i < 40; ++i) text += LongLine(40) + '\n';
    return text;
  }
  const std::string line = LongLine(100'000);
  for (int i = 0; i < 500; ++i) text += line + '\n';
  return text;
}

std::unique_ptr<QsciScintilla> MakeEditor([[maybe_unused]] bool kladdo) {
  std::unique_ptr<QsciScintilla> editor;
#ifndef KLADDO_BENCH_SYSTEM_QSCINTILLA
  if (kladdo) editor = std::make_unique<kladdo::TextEditor>();
#endif
  if (!editor) {
    // What a plain program does with QScintilla: UTF-8 and a fixed-pitch font.
    editor = std::make_unique<QsciScintilla>();
    editor->setUtf8(true);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(kFontSize);
    editor->setFont(font);
  }
  editor->resize(876, 567);
  editor->show();
  if (!QTest::qWaitForWindowExposed(editor.get())) std::abort();
  return editor;
}

void Load(QsciScintilla& editor, [[maybe_unused]] bool kladdo, const std::string& text) {
#ifndef KLADDO_BENCH_SYSTEM_QSCINTILLA
  if (kladdo)
    static_cast<kladdo::TextEditor&>(editor).SetText(text);
  else
#endif
    editor.SendScintilla(S::SCI_SETTEXT, static_cast<unsigned long>(0), text.c_str());
  editor.viewport()->repaint();
  QApplication::processEvents();
  editor.viewport()->repaint();
}

double Millis(const std::function<void()>& step) {
  QElapsedTimer t;
  t.start();
  step();
  return t.nsecsElapsed() / 1e6;
}

// Arguments: 0 Kladdo / 1 bare QScintilla; 0 one 20 MB line / 1 500 lines of
// 100 kB / 2 the 20 MB line among short lines.
void BM_LoadUntilDrawn(benchmark::State& state) {
  const bool kladdo = state.range(0) == 0;
  const std::string text = LongLines(static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    auto editor = MakeEditor(kladdo);
    state.ResumeTiming();
    Load(*editor, kladdo, text);
    state.PauseTiming();
    editor.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadUntilDrawn)
    ->ArgsProduct(kArgs)
    ->ArgNames({"bare", "lines"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// After the load: the longest of the steps a user takes next, and each of
// them as a counter (milliseconds, including the repaint).
void BM_StepsAfterLoad(benchmark::State& state) {
  const bool kladdo = state.range(0) == 0;
  const std::string text = LongLines(static_cast<int>(state.range(1)));
  auto editor = MakeEditor(kladdo);
  Load(*editor, kladdo, text);
  QWidget* view = editor->viewport();
  auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& t = {}) {
    return Millis([&] {
      QTest::sendKeyEvent(QTest::Press, editor.get(), k, t, m);
      QTest::sendKeyEvent(QTest::Release, editor.get(), k, t, m);
      QApplication::processEvents();
      view->repaint();
    });
  };
  double longest = 0;
  for (auto _ : state) {
    const double pageDown = key(Qt::Key_PageDown);
    const double toEnd = key(Qt::Key_End, Qt::ControlModifier);
    const double typed = key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    const double back = key(Qt::Key_Backspace);
    const double toStart = key(Qt::Key_Home, Qt::ControlModifier);
    // End and Home of the line (the first one is the whole 20 MB line).
    const double lineEnd = key(Qt::Key_End);
    const double lineStart = key(Qt::Key_Home);
    // A click in the middle of the text, after a screen width to the right.
    editor->SendScintilla(S::SCI_SETXOFFSET, static_cast<unsigned long>(view->width()));
    view->repaint();
    const double click = Millis([&] {
      QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() / 2));
      QApplication::processEvents();
      view->repaint();
    });
    editor->SendScintilla(S::SCI_SETXOFFSET, 0UL);
    // A screen width to the right, as the scroll bar's page step does.
    const double screenRight = Millis([&] {
      const long x = editor->SendScintilla(S::SCI_GETXOFFSET);
      editor->SendScintilla(S::SCI_SETXOFFSET, static_cast<unsigned long>(x + view->width()));
      QApplication::processEvents();
      view->repaint();
    });
    state.counters["screen_right_ms"] = screenRight;
    state.counters["page_down_ms"] = pageDown;
    state.counters["caret_to_end_ms"] = toEnd;
    state.counters["type_at_end_ms"] = std::max(typed, back);
    state.counters["caret_to_start_ms"] = toStart;
    state.counters["line_end_home_ms"] = std::max(lineEnd, lineStart);
    state.counters["click_ms"] = click;
    longest = std::max({longest, pageDown, toEnd, typed, back, toStart, lineEnd, lineStart, click, screenRight});
  }
  state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_StepsAfterLoad)
    ->ArgsProduct(kArgs)
    ->ArgNames({"bare", "lines"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
