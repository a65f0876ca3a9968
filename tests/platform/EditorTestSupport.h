// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real editor in a shown, active window, real key events, and texts
// written with their caret: "ab|c" has the caret after "b"; "a^bc|" selects
// "bc" with the anchor after "a".
#include <QKeySequence>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/TextEditor.h"

namespace kladdo::test {

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString text = {};
  // The key code of the physical key, as X11 and Wayland report it (0: none).
  quint32 nativeCode = 0;
};

// Sends one key press and release to the editor the way the window system
// would: first the short-cut check, then the key itself.
void Press(QWidget* target, const Key& key);
void PressAll(QWidget* target, const std::vector<Key>& keys);
// Types text (any characters, also beyond ASCII) one character at a time.
void Type(QWidget* target, const QString& text);

struct Marked {
  std::string text;
  long anchor = 0;
  long caret = 0;
};
// Reads a text with "|" for the caret and "^" for the anchor (where it
// differs from the caret).
Marked ParseMarked(std::string_view marked);
// The editor's text with its caret and anchor written in the same way.
std::string WithCaret(const TextEditor& editor);
// Puts a marked text into the editor with its selection.
void SetMarked(TextEditor& editor, std::string_view marked);

// Ranges of bytes [start, end) where an indicator is set, adjacent runs joined.
std::vector<std::pair<long, long>> IndicatorRanges(const TextEditor& editor, int indicator);
// Reads "«" and "»" around the parts that should be marked; adjacent ones are joined.
std::pair<std::string, std::vector<std::pair<long, long>>> ParseMarks(std::string_view marked);
// The ranges of a (column) selection, in order.
std::vector<std::pair<long, long>> Selections(const TextEditor& editor);

// A window with one editor filling it, shown and active, the editor focused.
class EditorWindow {
 public:
  explicit EditorWindow(QSize size = QSize(600, 400));
  ~EditorWindow();
  TextEditor* editor() const { return editor_; }
  QWidget* window() const { return window_.get(); }
  // A new editor in place of the old one (a fresh state for each case).
  TextEditor* Renew();

 private:
  std::unique_ptr<QWidget> window_;
  TextEditor* editor_ = nullptr;
};

}  // namespace kladdo::test
