// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps QScintilla's accessibility bridge out of the way while no assistive
// technology is active. The bridge counts characters from the start of the
// text at every edit and screen update (a keystroke at the end of 50 MB costs
// about half a second); while nobody listens the editor gets a plain widget
// interface and Scintilla reports no completed edits. When a screen reader
// becomes active, QScintilla's own bridge takes over again.
#include <QAccessible>

class QsciScintillaBase;

namespace kladdo {

class EditWatcher;

class EditorAccessibility : public QAccessible::ActivationObserver {
 public:
  EditorAccessibility(QsciScintillaBase& editor, EditWatcher& watcher);
  ~EditorAccessibility() override;
  EditorAccessibility(const EditorAccessibility&) = delete;
  EditorAccessibility& operator=(const EditorAccessibility&) = delete;

  void accessibilityActiveChanged(bool active) override;

 private:
  static QAccessibleInterface* Factory(const QString& className, QObject* object);
  void Apply(bool active);

  QsciScintillaBase& editor_;
  EditWatcher& watcher_;
};

}  // namespace kladdo
