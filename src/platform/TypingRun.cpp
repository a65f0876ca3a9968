// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TypingRun.h"

#include <QEvent>
#include <QKeyEvent>
#include <Qsci/qsciscintillabase.h>

#include "platform/EditWatcher.h"

namespace kladdo {

namespace {
using S = QsciScintillaBase;
}  // namespace

TypingRun::TypingRun(QsciScintillaBase& editor, EditWatcher& watcher) : QObject(&editor), editor_(editor) {
  // A change that is not the run's own (a command, the calculator, a new
  // sheet) must not become part of the run's undo step.
  connect(&watcher, &EditWatcher::changeAnnounced, this, [this] {
    if (!inKey_) End();
  });
  editor_.installEventFilter(this);
  editor_.viewport()->installEventFilter(this);
}

TypingRun::~TypingRun() { End(); }

bool TypingRun::JoinsRun(const QKeyEvent& key) const {
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key.text();
  if (text.isEmpty() || !QChar::isPrint(text.toUcs4().value(0))) return false;
  if (editor_.SendScintilla(S::SCI_GETSELECTIONS) > 1) return true;
  return editor_.SendScintilla(S::SCI_GETOVERTYPE) && editor_.SendScintilla(S::SCI_GETSELECTIONEMPTY);
}

void TypingRun::BeforeKey(const QKeyEvent& key) {
  // Shift for a capital letter, or AltGr for "@", comes as a key of its own
  // between the letters of a word.
  switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Dead_Circumflex:
    case Qt::Key_Dead_Grave:
    case Qt::Key_Dead_Acute:
      return;
    default:
      break;
  }
  if (!JoinsRun(key)) {
    End();
    return;
  }
  // A caret moved by other means begins a new run.
  if (open_ && editor_.SendScintilla(S::SCI_GETCURRENTPOS) != runCaret_) End();
  if (!open_) {
    editor_.SendScintilla(S::SCI_BEGINUNDOACTION);
    open_ = true;
  }
  inKey_ = true;
}

void TypingRun::AfterKey() {
  if (!inKey_) return;
  inKey_ = false;
  runCaret_ = editor_.SendScintilla(S::SCI_GETCURRENTPOS);
}

void TypingRun::End() {
  if (!open_) return;
  open_ = false;
  editor_.SendScintilla(S::SCI_ENDUNDOACTION);
}

bool TypingRun::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::FocusOut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
      End();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kladdo
