// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextEditor.h"

#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>

#include "platform/Bookmarks.h"
#include "platform/ChangeBar.h"
#include "platform/EditWatcher.h"
#include "platform/EditorAccessibility.h"
#include "platform/EditorCommands.h"
#include "platform/EditorKeyMap.h"
#include "platform/EditorMarkers.h"
#include "platform/Gutter.h"
#include "platform/HighlightAll.h"
#include "platform/KeptDocuments.h"
#include "platform/TypingRun.h"

namespace kladdo {

namespace {

constexpr unsigned kSearchMarkColour = 0x00FFFF;  // yellow (BGR)
constexpr unsigned kWordMarkColour = 0xFFC080;    // light blue (BGR)

}  // namespace

TextEditor::TextEditor(QWidget* parent) : QsciScintilla(parent) {
  // The document comes first, as the code page and the line ends belong to
  // it. QScintilla's own document object still names the first document:
  // never call document() or setDocument() on this editor.
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, KeptDocuments::ShowNew(*this));
  setUtf8(true);
  setWrapMode(WrapNone);
  setAutoIndent(false);
  setBraceMatching(NoBraceMatch);
  SendScintilla(SCI_SETFONTQUALITY, SC_EFF_QUALITY_NON_ANTIALIASED);
  // A column selection may reach past the end of short lines.
  SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, static_cast<unsigned long>(SCVS_RECTANGULARSELECTION));
  // Typing over a column selection types on every line of it, as Backspace
  // and Delete already act on every line.
  SendScintilla(SCI_SETADDITIONALSELECTIONTYPING, 1UL);
  // The horizontal scroll bar only for a line wider than the view: the scroll
  // width grows with the widest line shown instead of starting at 2000 pixels.
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
  SendScintilla(SCI_SETSCROLLWIDTH, 1UL);

  watcher_ = new EditWatcher(*this);
  accessibility_ = std::make_unique<EditorAccessibility>(*this, *watcher_);
  gutter_ = new Gutter(*this, *watcher_);
  changeBar_ = new ChangeBar(*this, *watcher_);
  searchMarks_ = new kladdo::HighlightAll(*this, *watcher_, editor::kHighlightAllIndicator, kSearchMarkColour, false);
  wordMarks_ = new kladdo::HighlightAll(*this, *watcher_, editor::kWordHighlightIndicator, kWordMarkColour, true);
  bookmarks_ = std::make_unique<Bookmarks>(*this);
  commands_ = std::make_unique<EditorCommands>(*this, *wordMarks_);
  keyMap_ = std::make_unique<EditorKeyMap>(*this, *commands_, *bookmarks_);
  typingRun_ = new TypingRun(*this, *watcher_);
  documents_ = std::make_unique<KeptDocuments>(*this);
  connect(watcher_, &EditWatcher::changeAnnounced, this, &TextEditor::OnChangeAnnounced);
  connect(watcher_, &EditWatcher::linesEdited, this, &TextEditor::OnLinesEdited);
  ApplyFont();
}

TextEditor::~TextEditor() {
  // Before QScintilla's part goes: the run may still have its undo group open,
  // and the focus leaving at the widget's end would reach it afterwards.
  delete typingRun_;
  typingRun_ = nullptr;
}

void TextEditor::OnChangeAnnounced(bool, long, long length) {
  // What the history holds grows with every change, undone and redone ones
  // counted again: the estimate errs on the safe side.
  if (!replacingText_) documents_->Changed(static_cast<std::size_t>(length));
}

void TextEditor::OnLinesEdited() {
  // Scintilla reports no completed edits, and so QScintilla sends neither
  // signal by itself.
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  emit textChanged();
  if (lines != lineCount_) {
    lineCount_ = lines;
    emit linesChanged();
  }
}

void TextEditor::ApplyFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setStyleStrategy(QFont::NoAntialias);
  // Scintilla cannot draw a size below one point; the remembered value stays.
  font.setPointSize(fontSize_ > 0 ? fontSize_ : 1);
  setFont(font);
  gutter_->ApplyStyle();
  if (bookmarks_) bookmarks_->ApplyStyle();
}

void TextEditor::SetFontSize(int points) {
  fontSize_ = std::min(points, kLargestFontSize);
  ApplyFont();
}

bool TextEditor::GutterVisible() const { return gutter_->visible(); }

void TextEditor::SetGutterVisible(bool visible) { gutter_->SetVisible(visible); }

void TextEditor::HighlightAll(std::string_view text) { searchMarks_->Mark(text); }

const std::string& TextEditor::HighlightedText() const { return searchMarks_->text(); }

bool TextEditor::HighlightPending() const { return searchMarks_->pending(); }

void TextEditor::MarkSaved() {
  watcher_->Flush();
  changeBar_->MarkSaved();
}

void TextEditor::ResetChangeBar() {
  watcher_->Flush();
  changeBar_->Reset();
}

std::string TextEditor::Text() const { return std::string(TextView()); }

std::string_view TextEditor::TextView() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  if (length <= 0) return {};
  const char* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
  return std::string_view(data, static_cast<std::size_t>(length));
}

void TextEditor::BeginReplacing() {
  typingRun_->End();
  watcher_->Flush();
  accessibility_->SetReplacingText(true);
  replacingText_ = true;
  changeBar_->SetPaused(true);
}

TextEditor::History TextEditor::HistoryForReplacing(std::size_t newSize) const {
  // The history keeps the old text and the new one.
  const auto oldSize = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
  return oldSize + newSize <= kLargestUndoneReplace ? History::OneStep : History::Restart;
}

void TextEditor::PutText(std::size_t size, History history, const std::function<void()>& append) {
  const auto oldSize = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
  if (history == History::OneStep) {
    SendScintilla(SCI_BEGINUNDOACTION);
  } else {
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
  }
  SendScintilla(SCI_CLEARALL);
  // Bookmarks and changes belonged to the text that was there before. They
  // go while the text is one empty line: later each would walk every line.
  changeBar_->Reset();
  bookmarks_->Clear();
  // Room for typing comes with the text: otherwise the first keys after it
  // would move the whole text into a larger buffer.
  SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(size + size / 8 + 4096));
  append();
  if (history == History::OneStep) {
    SendScintilla(SCI_ENDUNDOACTION);
    documents_->Changed(oldSize + static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH)));
  } else {
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    documents_->HistoryEmptied();
  }
}

void TextEditor::PutFileText(std::string_view fileText, History history) {
  PutText(fileText.size(), history, [&] {
    ForEachEditorPiece(fileText, [this](std::string_view piece) {
      if (!piece.empty()) SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(piece.size()), piece.data());
      return true;
    });
  });
}

void TextEditor::EndReplacing() {
  // Scintilla gives its markers room for every line at the first marker; a
  // marker set and taken again does that now, not at the first key typed
  // (in 50 MB of short lines that was 25 ms on a keystroke).
  if (const long handle = SendScintilla(SCI_MARKERADD, 0UL, static_cast<long>(editor::kChangedMarker)); handle >= 0)
    SendScintilla(SCI_MARKERDELETEHANDLE, static_cast<unsigned long>(handle));
  SendScintilla(SCI_SETSAVEPOINT);
  SendScintilla(SCI_GOTOPOS, 0UL);
  watcher_->Flush();
  accessibility_->SetReplacingText(false);
  changeBar_->SetPaused(false);
  // The width of long lines belonged to the text that was there before.
  SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
  replacingText_ = false;
  emit textReplaced();
}

void TextEditor::SetText(std::string_view text) {
  BeginReplacing();
  PutText(text.size(), History::Restart, [&] {
    if (!text.empty()) SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
  });
  EndReplacing();
}

void TextEditor::SetFileText(std::string_view fileText) {
  BeginReplacing();
  PutFileText(fileText, History::Restart);
  EndReplacing();
}

void TextEditor::ReplaceFileText(std::string_view fileText) {
  BeginReplacing();
  PutFileText(fileText, HistoryForReplacing(fileText.size()));
  EndReplacing();
}

void TextEditor::ReplaceLines(const Lines& lines) {
  const std::string text = JoinEditorLines(lines);
  BeginReplacing();
  PutText(text.size(), HistoryForReplacing(text.size()), [&] {
    if (!text.empty()) SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
  });
  EndReplacing();
}

void TextEditor::ShowKeptText(int key, std::string_view fileText) {
  BeginReplacing();
  const bool switching = documents_->shown() != key;
  const bool fresh = documents_->Show(key);
  if (fresh) {
    PutFileText(fileText, History::Restart);
  } else if (!IsEditorFormOf(TextView(), fileText)) {
    PutFileText(fileText, HistoryForReplacing(fileText.size()));
  } else if (switching) {
    // Marks and changes of the sheet as it was left: shown anew, as a
    // sheet that comes in is.
    changeBar_->Reset();
    bookmarks_->Clear();
    watcher_->ReportWholeText();
    // Marks of a search made while the sheet was away are not in it.
    searchMarks_->Mark(searchMarks_->text());
    wordMarks_->Mark(wordMarks_->text());
  }
  EndReplacing();
}

bool TextEditor::ChangedSinceSet() const { return SendScintilla(SCI_GETMODIFY) != 0; }

Lines TextEditor::GetLines() const { return SplitEditorLines(Text()); }

void TextEditor::SetLines(const Lines& lines) { SetText(JoinEditorLines(lines)); }

int TextEditor::LineCount() const {
  if (SendScintilla(SCI_GETLENGTH) == 0) return 0;
  return static_cast<int>(SendScintilla(SCI_GETLINECOUNT));
}

std::string TextEditor::Line(int index) const {
  const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(index));
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(index));
  if (start < 0 || end < start) return {};
  const char* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
  return std::string(data + start, static_cast<std::size_t>(end - start));
}

int TextEditor::CaretLine() const {
  const long pos = SendScintilla(SCI_GETCURRENTPOS);
  return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos))) + 1;
}

int TextEditor::CaretColumn() const {
  const long pos = SendScintilla(SCI_GETCURRENTPOS);
  const long virt = SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
  return static_cast<int>(SendScintilla(SCI_GETCOLUMN, static_cast<unsigned long>(pos)) + virt) + 1;
}

int TextEditor::CaretByteInLine() const {
  const long pos = SendScintilla(SCI_GETCURRENTPOS);
  const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
  return static_cast<int>(pos - SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}

void TextEditor::SetCaretAtByte(int line, std::size_t byte) {
  const int kept = std::clamp(line, 1, std::max(LineCount(), 1));
  const auto index = static_cast<unsigned long>(kept - 1);
  const long start = SendScintilla(SCI_POSITIONFROMLINE, index);
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, index);
  const long at = start + static_cast<long>(std::min<std::size_t>(byte, static_cast<std::size_t>(end - start)));
  SetCaret(kept, static_cast<int>(SendScintilla(SCI_GETCOLUMN, static_cast<unsigned long>(at))) + 1);
}

void TextEditor::SetCaret(int line, int column) {
  const unsigned long l = static_cast<unsigned long>(std::max(line, 1) - 1);
  const long target = std::max(column, 1) - 1;
  const long pos = SendScintilla(SCI_FINDCOLUMN, l, target);
  const long reached = SendScintilla(SCI_GETCOLUMN, static_cast<unsigned long>(pos));
  SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(pos));
  // Past the end of a short line the caret stands in virtual space, so that
  // walking down a column keeps the column.
  if (target > reached) {
    SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, target - reached);
    SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, target - reached);
  }
  // Up and Down go on from this column.
  SendScintilla(SCI_CHOOSECARETX);
  SendScintilla(SCI_SCROLLCARET);
}

void TextEditor::ReplaceSelectionBytes(std::string_view text) {
  typingRun_->End();  // its own step, not part of a word being typed
  SendScintilla(SCI_BEGINUNDOACTION);
  SendScintilla(SCI_REPLACESEL, static_cast<uintptr_t>(0), std::string(text).c_str());
  SendScintilla(SCI_ENDUNDOACTION);
  watcher_->Flush();
}

bool TextEditor::event(QEvent* e) {
  // Keys of the table are the editor's, before any short cut of the window.
  if (e->type() == QEvent::ShortcutOverride && keyMap_->Find(*static_cast<QKeyEvent*>(e))) {
    e->accept();
    return true;
  }
  return QsciScintilla::event(e);
}

void TextEditor::keyPressEvent(QKeyEvent* e) {
  // Tab belongs to the text; Ctrl+Tab and Ctrl+Shift+Tab move the keyboard
  // focus on to the window's other controls, as in other editors.
  const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
  if (tab && (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
    QWidget::focusNextPrevChild(e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
    e->accept();
    return;
  }
  typingRun_->BeforeKey(*e);
  if (const EditorKeyMap::Binding* binding = keyMap_->Find(*e)) {
    binding->action();
    e->accept();
  } else if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    // Not in the table: neither a command nor text.
    e->ignore();
  } else if (!e->text().isEmpty() && e->text().at(0).isHighSurrogate()) {
    // QScintilla drops a key whose text is a surrogate pair (an emoji, a
    // character beyond the first 65,536): its input method path takes it
    // whole, as one character typed.
    QInputMethodEvent typed;
    typed.setCommitString(e->text());
    QsciScintilla::inputMethodEvent(&typed);
    e->accept();
  } else {
    QsciScintilla::keyPressEvent(e);
  }
  typingRun_->AfterKey();
  watcher_->Flush();
}

void TextEditor::wheelEvent(QWheelEvent* e) {
  if (!(e->modifiers() & Qt::ControlModifier)) {
    QsciScintilla::wheelEvent(e);
    return;
  }
  // One notch is 120; fine-grained wheels and touch pads send parts of it.
  wheelAngle_ += e->angleDelta().y();
  const int steps = wheelAngle_ / 120;
  wheelAngle_ -= steps * 120;
  if (steps != 0) emit fontSizeStepRequested(steps);
  e->accept();
}

void TextEditor::inputMethodEvent(QInputMethodEvent* e) {
  QsciScintilla::inputMethodEvent(e);
  watcher_->Flush();
}

void TextEditor::paintEvent(QPaintEvent* e) {
  // Marks of an edit made outside a key press are drawn with it.
  watcher_->Flush();
  QsciScintilla::paintEvent(e);
  emit painted();
}

}  // namespace kladdo
