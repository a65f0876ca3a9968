// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/EditorMarkers.h"

namespace kladdo::test {

using S = QsciScintillaBase;

// Lets tests drive a real editor by keys and write its state as strings. ParseMarked and SetMarked
// turn | and ^ into caret and anchor, WithCaret goes the other way, and ParseMarks reads ranges
// from « » marks. IndicatorRanges and Selections return byte pairs in the same form, ready to be
// compared with such ranges. EditorWindow holds a shown window and owns the editor in it, which
// Renew replaces.
void Press(QWidget* target, const Key& key) {
  // QTest can give a key event neither the physical key's code nor keys it
  // has no character for: send the events by hand, as the window system does.
  QKeyEvent shortcut(QEvent::ShortcutOverride, key.key, key.modifiers, key.nativeCode, 0, 0, key.text);
  // A new event counts as accepted; ignoring it first means that it ends up accepted only if a
  // widget claims the key.
  shortcut.ignore();
  QApplication::sendEvent(target, &shortcut);
  QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.nativeCode, 0, 0, key.text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.nativeCode, 0, 0, key.text);
  QApplication::sendEvent(target, &release);
}

void PressAll(QWidget* target, const std::vector<Key>& keys) {
  for (const Key& key : keys) Press(target, key);
}

void Type(QWidget* target, const QString& text) {
  // Sends one key per UTF-16 unit, so a character beyond the BMP would arrive as two halves.
  for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

Marked ParseMarked(std::string_view marked) {
  Marked result;
  bool anchorSeen = false;
  // Positions are byte offsets in the text without marks: "x^😀\ny|" gives anchor 1 and caret 7.
  // The marks are always taken out, so a text cannot contain | or ^ itself.
  for (const char c : marked) {
    if (c == '|') {
      result.caret = static_cast<long>(result.text.size());
    } else if (c == '^') {
      result.anchor = static_cast<long>(result.text.size());
      anchorSeen = true;
    } else {
      result.text += c;
    }
  }
  if (!anchorSeen) result.anchor = result.caret;
  return result;
}

std::string WithCaret(const TextEditor& editor) {
  std::string text = editor.Text();
  const long caret = editor.SendScintilla(S::SCI_GETCURRENTPOS);
  const long anchor = editor.SendScintilla(S::SCI_GETANCHOR);
  // Insert from the back so that the front positions stay right.
  if (anchor != caret && anchor > caret) text.insert(static_cast<std::size_t>(anchor), "^");
  text.insert(static_cast<std::size_t>(caret), "|");
  if (anchor != caret && anchor < caret) text.insert(static_cast<std::size_t>(anchor), "^");
  return text;
}

void SetMarked(TextEditor& editor, std::string_view marked) {
  const Marked m = ParseMarked(marked);
  editor.SetText(m.text);
  // This message takes the caret first and the anchor second.
  editor.SendScintilla(S::SCI_SETSELECTION, static_cast<unsigned long>(m.caret), m.anchor);
  // As if the caret had been put there by hand: Up and Down keep its column.
  editor.SendScintilla(S::SCI_CHOOSECARETX);
}

std::vector<std::pair<long, long>> IndicatorRanges(const TextEditor& editor, int indicator) {
  std::vector<std::pair<long, long>> ranges;
  const long size = editor.SendScintilla(S::SCI_GETLENGTH);
  long pos = 0;
  while (pos < size) {
    // The end is that of the run at pos, whether the indicator is set there or not, so the loop
    // steps over gaps and ranges alike.
    const long end = editor.SendScintilla(S::SCI_INDICATOREND, static_cast<unsigned long>(indicator), pos);
    if (editor.SendScintilla(S::SCI_INDICATORVALUEAT, static_cast<unsigned long>(indicator), pos))
      ranges.emplace_back(pos, end > pos ? end : size);
    // An end that does not advance means there is no further boundary; without the break the loop
    // would not finish.
    if (end <= pos) break;
    pos = end;
  }
  return ranges;
}

std::pair<std::string, std::vector<std::pair<long, long>>> ParseMarks(std::string_view marked) {
  // In UTF-8 each mark is two bytes long, so they are compared as strings and skipped by their
  // size.
  static const std::string open = "«", close = "»";
  std::string text;
  std::vector<std::pair<long, long>> ranges;
  long start = -1;
  for (std::size_t i = 0; i < marked.size();) {
    if (marked.substr(i, open.size()) == open) {
      start = static_cast<long>(text.size());
      i += open.size();
    } else if (marked.substr(i, close.size()) == close) {
      const long end = static_cast<long>(text.size());
      // "«a»«b»" thus gives the single range (0,2).
      if (!ranges.empty() && ranges.back().second == start)
        ranges.back().second = end;
      else
        ranges.emplace_back(start, end);
      i += close.size();
    } else {
      text += marked[i++];
    }
  }
  return {text, ranges};
}

std::vector<std::pair<long, long>> Selections(const TextEditor& editor) {
  std::vector<std::pair<long, long>> ranges;
  const long count = editor.SendScintilla(S::SCI_GETSELECTIONS);
  for (long i = 0; i < count; ++i)
    ranges.emplace_back(editor.SendScintilla(S::SCI_GETSELECTIONNSTART, static_cast<unsigned long>(i)),
                        editor.SendScintilla(S::SCI_GETSELECTIONNEND, static_cast<unsigned long>(i)));
  // Scintilla numbers selections in its own order; sorting lets tests list them from front to
  // back.
  std::sort(ranges.begin(), ranges.end());
  return ranges;
}

EditorWindow::EditorWindow(QSize size) : window_(std::make_unique<QWidget>()) {
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  window_->resize(size);
  // The editor is put into the layout before the window is shown, so it has its size from the
  // start.
  Renew();
  window_->show();
  window_->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // Renew asked for the focus before the window was active; it is asked for again now that the
  // editor can really get it.
  editor_->setFocus();
}

EditorWindow::~EditorWindow() = default;

TextEditor* EditorWindow::Renew() {
  // Pointers to the old editor are invalid from here on, so callers must go on with the one
  // returned. The new editor is a child of the window and is destroyed with it.
  delete editor_;
  editor_ = new TextEditor(window_.get());
  window_->layout()->addWidget(editor_);
  editor_->setFocus();
  QApplication::processEvents();
  return editor_;
}

}  // namespace kladdo::test
