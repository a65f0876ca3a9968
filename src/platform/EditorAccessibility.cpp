// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EditorAccessibility.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessibleWidget>
#include <algorithm>

#include "platform/EditWatcher.h"
#include "platform/EditorAccessible.h"
#include "platform/EditorOffsets.h"
#include "platform/Utf16Units.h"

namespace kladdo {

using S = QsciScintillaBase;

namespace {

// Which interface an editor gets: marks the editors this object serves.
constexpr char kInterfaceKind[] = "kladdoAccessibleKind";
constexpr int kPlain = 1;
constexpr int kBridge = 2;

EditorAccessibility::EventSink eventSink = &QAccessible::updateAccessibility;

void Tell(QAccessibleEvent&& event) { eventSink(&event); }

}  // namespace

EditorAccessibility::EventSink EditorAccessibility::SetEventSink(EventSink sink) {
  const EventSink before = eventSink;
  eventSink = sink ? sink : &QAccessible::updateAccessibility;
  return before;
}

QAccessibleInterface* EditorAccessibility::Factory(const QString& className, QObject* object) {
  // Asked for the most derived class first, before QScintilla's factory
  // (which answers for QsciScintillaBase).
  if (!object || !object->isWidgetType()) return nullptr;
  const int kind = object->property(kInterfaceKind).toInt();
  if (!kind || className != QLatin1String(object->metaObject()->className())) return nullptr;
  auto* editor = qobject_cast<QsciScintillaBase*>(object);
  if (!editor) return nullptr;
  if (kind == kBridge) return new EditorAccessible(editor);
  return new QAccessibleWidget(editor, QAccessible::EditableText);
}

EditorAccessibility::EditorAccessibility(QsciScintillaBase& editor, EditWatcher& watcher)
    : editor_(editor), watcher_(watcher) {
  static const bool installed = [] {
    QAccessible::installFactory(&EditorAccessibility::Factory);
    return true;
  }();
  (void)installed;
  editor_.setProperty(kInterfaceKind, kPlain);
  QAccessible::installActivationObserver(this);
  if (QAccessible::isActive()) Start();
}

EditorAccessibility::~EditorAccessibility() {
  QAccessible::removeActivationObserver(this);
  // The editor is being taken down: nothing is told any more.
  Stop(false);
}

void EditorAccessibility::accessibilityActiveChanged(bool active) {
  if (active)
    Start();
  else
    Stop(true);
  DropInterface();
}

void EditorAccessibility::DropInterface() {
  // The interface made before is cached; drop it so that the next request
  // gets the one that fits.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&editor_))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void EditorAccessibility::Start() {
  if (bridged_) return;
  // A change announced before now is not reported.
  watcher_.Flush();
  bridged_ = true;
  editor_.SendScintilla(S::SCI_ALLOCATELINECHARACTERINDEX, static_cast<unsigned long>(S::SC_LINECHARACTERINDEX_UTF16));
  editor_.setProperty(kInterfaceKind, kBridge);
  connect(&watcher_, &EditWatcher::changeAnnounced, this, &EditorAccessibility::OnChangeAnnounced);
  connect(&watcher_, &EditWatcher::linesEdited, this, &EditorAccessibility::OnLinesEdited);
  connect(&editor_, &QsciScintillaBase::SCN_UPDATEUI, this, &EditorAccessibility::OnUpdateUi);
  change_ = {};
  const EditorOffsets offsets(editor_);
  caretPosition_ = editor_.SendScintilla(S::SCI_GETCURRENTPOS);
  anchorPosition_ = editor_.SendScintilla(S::SCI_GETANCHOR);
  caretOffset_ = offsets.OffsetOf(caretPosition_);
  const long anchorOffset = offsets.OffsetOf(anchorPosition_);
  selectionStart_ = std::min(caretOffset_, anchorOffset);
  selectionEnd_ = std::max(caretOffset_, anchorOffset);
  edited_ = false;
}

void EditorAccessibility::Stop(bool reportPending) {
  if (!bridged_) return;
  if (reportPending) watcher_.Flush();
  disconnect(&watcher_, nullptr, this, nullptr);
  disconnect(&editor_, nullptr, this, nullptr);
  change_ = {};
  editor_.SendScintilla(S::SCI_RELEASELINECHARACTERINDEX, static_cast<unsigned long>(S::SC_LINECHARACTERINDEX_UTF16));
  editor_.setProperty(kInterfaceKind, kPlain);
  bridged_ = false;
}

void EditorAccessibility::SetReplacingText(bool replacing) {
  if (replacing_ == replacing) return;
  // What was announced before belongs to the old text and is told as it was.
  if (bridged_) watcher_.Flush();
  replacing_ = replacing;
  if (!replacing && bridged_) {
    edited_ = true;
    caretOffset_ = -1;
  }
}

void EditorAccessibility::OnChangeAnnounced(bool insertion, long position, long length) {
  // The text is still as before the change: take what will be gone.
  const EditorOffsets offsets(editor_);
  change_ = {};
  change_.pending = true;
  change_.insertion = insertion;
  change_.position = position;
  change_.length = length;
  change_.wholeText = position == 0 && (insertion ? offsets.Length() == 0 : length == offsets.Length());
  if (replacing_ || length > kMostToldBytes) {
    change_.untold = true;
    return;
  }
  const long end = insertion ? position : position + length;
  const EditorOffsets::Point start = offsets.At(position);
  bool clean = !start.loose && (insertion || !offsets.At(end).loose);
  if (clean && end < offsets.Length())
    clean = !utf16::IsTrail(
        static_cast<unsigned char>(editor_.SendScintilla(S::SCI_GETCHARAT, static_cast<unsigned long>(end))));
  if (clean) {
    change_.offset = start.offset;
    if (!insertion) change_.removed = offsets.Text(position, end);
    return;
  }
  change_.linesFrom = offsets.LineStart(offsets.LineOf(position));
  const long linesEnd = offsets.NextLineStart(end);
  // A long line is no more told whole than a large change.
  if (linesEnd - change_.linesFrom > kMostToldBytes) {
    change_.untold = true;
    return;
  }
  change_.wholeLines = true;
  change_.offset = offsets.OffsetOf(change_.linesFrom);
  change_.removed = offsets.Text(change_.linesFrom, linesEnd);
}

void EditorAccessibility::OnLinesEdited() {
  // The announced change is done: tell it with the changed text only.
  if (!change_.pending) return;
  const Change change = std::move(change_);
  change_ = {};
  edited_ = true;
  // The caret is told at the next update, even where its offset stays.
  if (change.untold || change.wholeText) caretOffset_ = -1;
  if (change.untold) return;
  const EditorOffsets offsets(editor_);
  if (change.wholeLines) {
    const long end = change.insertion ? change.position + change.length : change.position;
    const QString now = offsets.Text(change.linesFrom, offsets.NextLineStart(end));
    if (now != change.removed)
      Tell(QAccessibleTextUpdateEvent(&editor_, static_cast<int>(change.offset), change.removed, now));
  } else if (change.insertion) {
    Tell(QAccessibleTextInsertEvent(&editor_, static_cast<int>(change.offset),
                                    offsets.Text(change.position, change.position + change.length)));
  } else if (!change.removed.isEmpty()) {
    Tell(QAccessibleTextRemoveEvent(&editor_, static_cast<int>(change.offset), change.removed));
  }
}

void EditorAccessibility::OnUpdateUi() {
  // Scintilla tells after each change of the text or the selection, before
  // painting; its flags do not say whether the caret moved, the positions do.
  const long caret = editor_.SendScintilla(S::SCI_GETCURRENTPOS);
  const long anchor = editor_.SendScintilla(S::SCI_GETANCHOR);
  if (!edited_ && caret == caretPosition_ && anchor == anchorPosition_) return;
  edited_ = false;
  caretPosition_ = caret;
  anchorPosition_ = anchor;
  const EditorOffsets offsets(editor_);
  const long caretOffset = offsets.OffsetOf(caret);
  const long anchorOffset = anchor == caret ? caretOffset : offsets.OffsetOf(anchor);
  if (caretOffset != caretOffset_) {
    caretOffset_ = caretOffset;
    Tell(QAccessibleTextCursorEvent(&editor_, static_cast<int>(caretOffset)));
  }
  const long start = std::min(caretOffset, anchorOffset), end = std::max(caretOffset, anchorOffset);
  const bool had = selectionEnd_ > selectionStart_, has = end > start;
  if ((had || has) && (start != selectionStart_ || end != selectionEnd_))
    Tell(QAccessibleTextSelectionEvent(&editor_, static_cast<int>(start), static_cast<int>(end)));
  selectionStart_ = start;
  selectionEnd_ = end;
}

}  // namespace kladdo
