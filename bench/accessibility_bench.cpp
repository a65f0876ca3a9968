// SPDX-License-Identifier: GPL-3.0-or-later
// Typing at the end of a 50 MB sheet while a screen reader is active, on the
// real widget (offscreen): CPU per key (the "CPU" column is the whole
// process's), with the paint that follows each key and what a screen reader
// asks when the caret has moved (the caret and its line).
//
//   QScintillaBridge  a bare QScintilla editor with QScintilla's own bridge
//                     (what Kladdo's editor had while a screen reader ran)
//   KladdoBridge      Kladdo's editor with its own bridge
//   NoScreenReader    Kladdo's editor while nobody listens, for comparison
//   BridgeOnOff50MB   switching the bridge on and off with 50 MB in the
//                     editor (the UTF-16 line index is built and dropped);
//                     "index_MB" is what the index adds to the resident memory
//
// Offscreen, Qt hands the reports to no screen reader; the D-Bus work of a
// real one (AT-SPI) is not in these figures.
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DKLADDO_BUILD_BENCH=ON
//   cmake --build build-rel --target accessibility_bench && build-rel/bench/accessibility_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "NotePadText.h"
#include "platform/TextEditor.h"

namespace {

using S = QsciScintillaBase;

constexpr std::size_t kSheetBytes = 50'000'000;


double ResidentMB() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Shows the editor, focused, with the caret at the end.
void Show(QsciScintillaBase& editor) {
  editor.resize(876, 567);
  editor.show();
  if (!QTest::qWaitForWindowExposed(&editor)) std::abort();
  editor.activateWindow();
  editor.setFocus();
  editor.SendScintilla(S::SCI_DOCUMENTEND);
  QApplication::processEvents();
}

// One key: a letter on even counts, Backspace on odd ones; then the paint,
// and the questions a screen reader asks when told that the caret moved.
void Key(QsciScintillaBase& editor, int count) {
  const bool letter = count % 2 == 0;
  const Qt::Key key = letter ? Qt::Key_X : Qt::Key_Backspace;
  const QString text = letter ? QStringLiteral("x") : QString();
  QTest::sendKeyEvent(QTest::Press, &editor, key, text, Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Release, &editor, key, text, Qt::NoModifier);
  editor.viewport()->repaint();
  QCoreApplication::processEvents();
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&editor);
  if (!iface || !iface->textInterface()) return;
  QAccessibleTextInterface* t = iface->textInterface();
  int start = 0, end = 0;
  const int caret = t->cursorPosition();
  benchmark::DoNotOptimize(t->textAtOffset(caret, QAccessible::LineBoundary, &start, &end));
}

void TypeAtTheEnd(benchmark::State& state, QsciScintillaBase& editor) {
  int count = 0;
  for (auto _ : state) Key(editor, count++);
  state.SetItemsProcessed(count);
}

void BM_KeyAtEnd50MB_QScintillaBridge(benchmark::State& state) {
  auto editor = std::make_unique<QsciScintilla>();
  editor->setUtf8(true);
  const std::string sheet = NotePadText(kSheetBytes);
  editor->SendScintilla(S::SCI_SETUNDOCOLLECTION, 0UL);
  editor->SendScintilla(S::SCI_APPENDTEXT, static_cast<unsigned long>(sheet.size()), sheet.data());
  editor->SendScintilla(S::SCI_SETUNDOCOLLECTION, 1UL);
  editor->SendScintilla(S::SCI_EMPTYUNDOBUFFER);
  Show(*editor);
  QAccessible::setActive(true);
  // A screen reader asks for the editor's interface: QScintilla's.
  if (!QAccessible::queryAccessibleInterface(editor.get())) std::abort();
  TypeAtTheEnd(state, *editor);
  QAccessible::setActive(false);
}
BENCHMARK(BM_KeyAtEnd50MB_QScintillaBridge)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(6);

void BM_KeyAtEnd50MB_KladdoBridge(benchmark::State& state) {
  auto editor = std::make_unique<kladdo::TextEditor>();
  QAccessible::setActive(true);
  editor->SetText(NotePadText(kSheetBytes));
  Show(*editor);
  if (!QAccessible::queryAccessibleInterface(editor.get())->textInterface()) std::abort();
  TypeAtTheEnd(state, *editor);
  QAccessible::setActive(false);
}
BENCHMARK(BM_KeyAtEnd50MB_KladdoBridge)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(200);

void BM_KeyAtEnd50MB_NoScreenReader(benchmark::State& state) {
  auto editor = std::make_unique<kladdo::TextEditor>();
  editor->SetText(NotePadText(kSheetBytes));
  Show(*editor);
  TypeAtTheEnd(state, *editor);
}
BENCHMARK(BM_KeyAtEnd50MB_NoScreenReader)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(200);

void BM_BridgeOnOff50MB(benchmark::State& state) {
  auto editor = std::make_unique<kladdo::TextEditor>();
  editor->SetText(NotePadText(kSheetBytes));
  Show(*editor);
  double added = 0;
  for (auto _ : state) {
    const double before = ResidentMB();
    QAccessible::setActive(true);
    added = std::max(added, ResidentMB() - before);
    QAccessible::setActive(false);
  }
  state.counters["index_MB"] = added;
}
BENCHMARK(BM_BridgeOnOff50MB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

}  // namespace
