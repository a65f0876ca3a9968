// SPDX-License-Identifier: GPL-3.0-or-later
// Lines with Hebrew and Arabic words on the real widget (offscreen): a
// repaint of the window and a key typed into the text (with its repaint).
// Lines that hold a right-to-left letter are placed as they are drawn, which
// costs a second layout by Qt; German lines (with „…“, – and €) are not, and
// must cost what they did.
//
//   ./scripts/bench.sh, or build-bench/bench/right_to_left_bench after it
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/TextEditor.h"

namespace {

using S = QsciScintillaBase;

const std::string kShalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
const std::string kMarhaba = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";

// 0: forty German lines; 1: forty lines, each with a Hebrew and an Arabic
// word; 2: one line of 8 kB of such words (the longest placed as drawn).
std::string Text(int64_t kind) {
  std::string text;
  if (kind == 2) {
    while (text.size() < 8000) text += kMarhaba + " abc " + kShalom + " ";
    return text;
  }
  for (int i = 0; i < 40; ++i) {
    text += "Termin " + std::to_string(i) + ": ";
    text += kind == 0 ? std::string("Treffen mit Anna") : kShalom + " mit " + kMarhaba;
    text += " am Montag \xe2\x80\x9e" "Kaffee\xe2\x80\x9c \xe2\x82\xac 12,50 \xe2\x80\x93 ok\n";
  }
  return text;
}

std::unique_ptr<kladdo::TextEditor> Shown(int64_t kind) {
  auto editor = std::make_unique<kladdo::TextEditor>();
  editor->resize(876, 567);
  editor->SetText(Text(kind));
  editor->show();
  if (!QTest::qWaitForWindowExposed(editor.get())) std::abort();
  editor->setFocus();
  editor->viewport()->repaint();
  return editor;
}

void BM_Repaint(benchmark::State& state) {
  auto editor = Shown(state.range(0));
  for (auto _ : state) editor->viewport()->repaint();
}
BENCHMARK(BM_Repaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A letter typed into the first line's second word and taken back: two keys.
void BM_KeyInLine(benchmark::State& state) {
  auto editor = Shown(state.range(0));
  // The start of a character near the 16th byte.
  editor->SendScintilla(S::SCI_GOTOPOS, static_cast<unsigned long>(editor->SendScintilla(S::SCI_POSITIONAFTER, 15UL)));
  for (auto _ : state) {
    QTest::keyClick(editor.get(), Qt::Key_X, Qt::NoModifier);
    editor->viewport()->repaint();
    QTest::keyClick(editor.get(), Qt::Key_Backspace);
    editor->viewport()->repaint();
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_KeyInLine)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
