// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's key table: every key the editor handles, bound in one place.
// QScintilla's own bindings are cleared first, so a key does exactly what
// the table says or nothing; keys outside the table reach the window (its
// short cuts such as Ctrl+S and Ctrl+F).
#include <QKeyCombination>
#include <functional>
#include <unordered_map>
#include <vector>

class QKeyEvent;
class QsciScintilla;

namespace kladdo {

class Bookmarks;
class EditorCommands;

class EditorKeyMap {
 public:
  struct Binding {
    QKeyCombination keys;
    std::function<void()> action;
  };

  EditorKeyMap(QsciScintilla& editor, EditorCommands& commands, Bookmarks& bookmarks);

  const std::vector<Binding>& bindings() const { return bindings_; }
  // The binding for a key event, or nullptr. Digits are also recognised by
  // their key on the keyboard's digit row, so that Ctrl+Shift+7 is bookmark 7
  // on any layout (on a German one Qt reports it as Ctrl+Shift+/).
  const Binding* Find(const QKeyEvent& event) const;

 private:
  void Add(QKeyCombination keys, std::function<void()> action);
  const Binding* Lookup(int key, Qt::KeyboardModifiers modifiers) const;

  std::vector<Binding> bindings_;
  std::unordered_map<int, std::size_t> index_;
};

}  // namespace kladdo
