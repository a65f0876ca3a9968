// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EditorAccessible.h"

#include <Qsci/qsciscintillabase.h>

#include <QTextBoundaryFinder>
#include <algorithm>

#include "platform/Dialogs.h"
#include "platform/EditorOffsets.h"
#include "platform/TypingRun.h"

namespace kladdo {

using S = QsciScintillaBase;

namespace {

// The offsets a request names: -1 stands for the end of the text.
long Resolve(int offset, long count) { return offset == -1 ? count : offset; }

// For words the finder also stops at breaks where no word starts or ends, as between the two marks
// of "(-"; those are passed over. The ends of the searched text count in any case.
bool ItemBoundary(const QTextBoundaryFinder& finder, int length) {
  const int at = finder.position();
  return at <= 0 || at >= length ||
         (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem));
}

// The last start or end of an item (a character, word or sentence) at or before `at`.
int ItemStartAtOrBefore(QTextBoundaryFinder& finder, int at, int length) {
  // `at` itself is tested before any step back, so a position already on a boundary comes back
  // unchanged.
  finder.setPosition(at);
  while (!(finder.isAtBoundary() && ItemBoundary(finder, length)))
    if (finder.toPreviousBoundary() < 0) return 0;
  return finder.position();
}

// The first start or end of an item after `at`.
int ItemBoundaryAfter(QTextBoundaryFinder& finder, int at, int length) {
  finder.setPosition(at);
  // Steps before it tests, so the result lies behind `at`; only from the end of the text does it
  // stay at `length`.
  do {
    if (finder.toNextBoundary() < 0) return length;
  } while (!ItemBoundary(finder, length));
  return finder.position();
}

}  // namespace

EditorAccessible::EditorAccessible(QsciScintillaBase* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

// The cast holds because the constructor takes nothing but a QsciScintillaBase. The widget must
// still exist when a request comes in, as the pointer is dereferenced.
QsciScintillaBase& EditorAccessible::editor() const { return *static_cast<QsciScintillaBase*>(widget()); }

// Each text interface is a base class with its own address inside the object. The casts pick that
// address before the type is lost in the void pointer; a plain `this` would point the caller at
// the wrong part.
void* EditorAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.multiLine = true;
  state.selectableText = true;
  if (editor().SendScintilla(S::SCI_GETREADONLY))
    state.readOnly = true;
  else
    state.editable = true;
  return state;
}

// Scintilla counts bare carets as selections too; they are left out here. With 0 at 40-45, 1 empty
// at 10 and 2 at 5-8 the result is number 2, then number 0. An index from the screen reader counts
// in this list, so a message to Scintilla has to use `number` instead.
std::vector<EditorAccessible::Range> EditorAccessible::Selections() const {
  std::vector<Range> ranges;
  const long count = editor().SendScintilla(S::SCI_GETSELECTIONS);
  for (long i = 0; i < count; ++i) {
    const long start = editor().SendScintilla(S::SCI_GETSELECTIONNSTART, static_cast<unsigned long>(i));
    const long end = editor().SendScintilla(S::SCI_GETSELECTIONNEND, static_cast<unsigned long>(i));
    if (end > start) ranges.push_back({i, start, end});
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
  return ranges;
}

// Both offsets stay 0 when the index names no non-empty selection.
void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const std::vector<Range> ranges = Selections();
  if (selectionIndex < 0 || selectionIndex >= static_cast<int>(ranges.size())) return;
  const EditorOffsets offsets(editor());
  *startOffset = static_cast<int>(offsets.OffsetOf(ranges[selectionIndex].start));
  *endOffset = static_cast<int>(offsets.OffsetOf(ranges[selectionIndex].end));
}

int EditorAccessible::selectionCount() const { return static_cast<int>(Selections().size()); }

void EditorAccessible::addSelection(int startOffset, int endOffset) {
  // Scintilla holds a bare caret as a selection of its own. Adding to it would keep that caret
  // beside the new selection, so the first one replaces it.
  if (Selections().empty()) {
    setSelection(0, startOffset, endOffset);
    return;
  }
  const EditorOffsets offsets(editor());
  editor().SendScintilla(S::SCI_ADDSELECTION, static_cast<unsigned long>(offsets.PositionOf(endOffset)),
                         offsets.PositionOf(startOffset));
}

void EditorAccessible::removeSelection(int selectionIndex) {
  const std::vector<Range> ranges = Selections();
  if (selectionIndex < 0 || selectionIndex >= static_cast<int>(ranges.size())) return;
  // Scintilla does not drop its last selection, so that one is collapsed to its caret. The count
  // asked for here includes bare carets, unlike `ranges`.
  if (editor().SendScintilla(S::SCI_GETSELECTIONS) == 1)
    editor().SendScintilla(S::SCI_SETEMPTYSELECTION,
                           static_cast<unsigned long>(editor().SendScintilla(S::SCI_GETCURRENTPOS)));
  else
    editor().SendScintilla(S::SCI_DROPSELECTIONN, static_cast<unsigned long>(ranges[selectionIndex].number));
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  const EditorOffsets offsets(editor());
  const long anchor = offsets.PositionOf(startOffset), caret = offsets.PositionOf(endOffset);
  const std::vector<Range> ranges = Selections();
  // With at most one range of selected text, index 0 sets the only selection, which also works
  // from a bare caret and ends further carets. Otherwise just the named selection changes and the
  // others stay. Any other index does nothing.
  if (selectionIndex == 0 && ranges.size() <= 1) {
    editor().SendScintilla(S::SCI_SETSELECTION, static_cast<unsigned long>(caret), anchor);
  } else if (selectionIndex >= 0 && selectionIndex < static_cast<int>(ranges.size())) {
    const unsigned long number = static_cast<unsigned long>(ranges[selectionIndex].number);
    editor().SendScintilla(S::SCI_SETSELECTIONNANCHOR, number, anchor);
    editor().SendScintilla(S::SCI_SETSELECTIONNCARET, number, caret);
  }
}

int EditorAccessible::cursorPosition() const {
  return static_cast<int>(EditorOffsets(editor()).OffsetOf(editor().SendScintilla(S::SCI_GETCURRENTPOS)));
}

// SCI_GOTOPOS also drops the selection and scrolls the caret into view.
void EditorAccessible::setCursorPosition(int position) {
  editor().SendScintilla(S::SCI_GOTOPOS, static_cast<unsigned long>(EditorOffsets(editor()).PositionOf(position)));
}

QString EditorAccessible::text(int startOffset, int endOffset) const {
  const EditorOffsets offsets(editor());
  const long count = offsets.Count();
  // The end is clamped to the start, so a reversed range is empty. With 10 units, (8, -1) gives 8
  // to 10 and (8, 3) gives nothing.
  const long start = std::clamp(Resolve(startOffset, count), 0L, count);
  const long end = std::clamp(Resolve(endOffset, count), start, count);
  if (end == start) return {};
  return offsets.Text(offsets.PositionOf(start), offsets.PositionOf(end));
}

int EditorAccessible::characterCount() const { return static_cast<int>(EditorOffsets(editor()).Count()); }

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const {
  return Segment(Side::Before, offset, boundaryType, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const {
  return Segment(Side::After, offset, boundaryType, startOffset, endOffset);
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                       int* endOffset) const {
  return Segment(Side::At, offset, boundaryType, startOffset, endOffset);
}

// Answers all three text requests. It reads a window of one or two lines around the offset, looks
// for the item's edges in it and shifts them back to offsets of the whole text. An empty string
// with both offsets at -1 means that there is no such item.
QString EditorAccessible::Segment(Side side, int requested, QAccessible::TextBoundaryType boundaryType,
                                  int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = -1;
  const EditorOffsets offsets(editor());
  const long count = offsets.Count();
  // -2 stands for the caret and -1 for the end of the text.
  const long offset = requested == -2 ? cursorPosition() : Resolve(requested, count);
  // The limits Qt's own text widgets keep.
  if (count == 0 || offset < 0 || offset > count) return {};
  // Nothing lies before the start or after the end. At the end there is no character either, but
  // there is still a line, so the last check is for characters alone.
  if (side == Side::Before && offset == 0) return {};
  if (side == Side::After && offset == count) return {};
  if (side == Side::At && offset == count && boundaryType == QAccessible::CharBoundary) return {};

  // A character is what the reader sees as one: an "e" with a combining accent is one item of two
  // units.
  QTextBoundaryFinder::BoundaryType type = QTextBoundaryFinder::Grapheme;
  switch (boundaryType) {
    case QAccessible::CharBoundary:
      break;
    case QAccessible::WordBoundary:
      type = QTextBoundaryFinder::Word;
      break;
    case QAccessible::SentenceBoundary:
      type = QTextBoundaryFinder::Sentence;
      break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
      // Each line of a note is a paragraph of its own.
      return LineSegment(side, offset, startOffset, endOffset);
    case QAccessible::NoBoundary:
      // The whole text, when asked for: only then is it read.
      if (side != Side::At) return {};
      *startOffset = 0;
      *endOffset = static_cast<int>(count);
      return offsets.Text(0, offsets.Length());
  }

  // Characters, words and sentences end at a line end: the line of the
  // offset (with the one before or after it) is enough to find them.
  const long position = offsets.PositionOf(offset);
  const long line = offsets.LineOf(position);
  const long first = side == Side::Before ? std::max(line - 1, 0L) : line;
  const long from = offsets.LineStart(first);
  // The line asked for may lie one or two past the last one, so LineStart has to answer with the
  // end of the text there.
  const long to = offsets.LineStart(side == Side::After ? line + 2 : line + 1);
  const QString window = offsets.Text(from, to);
  // The finder counts from the start of the window. With a window that starts at offset 100,
  // offset 104 is searched as 4, and `base` is added again to the result.
  const long base = offsets.OffsetOf(from);
  const int length = static_cast<int>(window.size());
  const int at = static_cast<int>(offset - base);
  QTextBoundaryFinder finder(type, window);
  int start = 0, end = 0;
  // In "one two", 5 gives 4 to 7, the word "two". 3 is the end of "one" and gives 3 to 4: the gap
  // between words is an item of its own.
  if (side == Side::At) {
    start = ItemStartAtOrBefore(finder, at, length);
    end = ItemBoundaryAfter(finder, start, length);
  } else if (side == Side::Before) {
    // The end is the start of the item that holds the offset. The second search begins one unit
    // earlier, or it would find the same boundary again. In "one two", 5 gives end 4 and start 3.
    end = ItemStartAtOrBefore(finder, at, length);
    if (end == 0) return {};
    start = ItemStartAtOrBefore(finder, end - 1, length);
  } else {
    start = ItemBoundaryAfter(finder, at, length);
    if (start >= length) return {};
    end = ItemBoundaryAfter(finder, start, length);
  }
  // Happens for a word or sentence asked for at the very end of the text.
  if (end <= start) return {};
  *startOffset = static_cast<int>(base + start);
  *endOffset = static_cast<int>(base + end);
  return window.mid(start, end - start);
}

QString EditorAccessible::LineSegment(Side side, long offset, int* startOffset, int* endOffset) const {
  // A line with its line end, as Qt's own text widgets give it.
  const EditorOffsets offsets(editor());
  long line = offsets.LineOf(offsets.PositionOf(offset));
  if (side == Side::Before) --line;
  if (side == Side::After) ++line;
  // No line before the first or after the last. The offsets keep the -1 that Segment has set.
  if (line < 0 || line >= editor().SendScintilla(S::SCI_GETLINECOUNT)) return {};
  const long from = offsets.LineStart(line), to = offsets.LineStart(line + 1);
  *startOffset = static_cast<int>(offsets.OffsetOf(from));
  // A QString counts UTF-16 units as the offsets do, so its size gives the end without another
  // conversion.
  const QString text = offsets.Text(from, to);
  *endOffset = *startOffset + static_cast<int>(text.size());
  return text;
}

QRect EditorAccessible::characterRect(int offset) const {
  QsciScintillaBase& e = editor();
  const long position = EditorOffsets(e).PositionOf(offset);
  const int x = static_cast<int>(e.SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, position));
  const int y = static_cast<int>(e.SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, position));
  const long line = e.SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  const long next = e.SendScintilla(S::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
  int width = 0;
  // The width runs to the next character, if that is on the same line: x 50 and 58 give 8. At a
  // line end, at the end of the text, or where the next character is wrapped to the left, the
  // width of a blank stands in.
  if (next > position && e.SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(next)) == line)
    width = static_cast<int>(e.SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, next)) - x;
  if (width <= 0)
    width = static_cast<int>(e.SendScintilla(S::SCI_TEXTWIDTH, static_cast<uintptr_t>(S::STYLE_DEFAULT), " "));
  const int height = static_cast<int>(e.SendScintilla(S::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
  return QRect(e.viewport()->mapToGlobal(QPoint(x, y)), QSize(std::max(width, 1), height));
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const {
  QsciScintillaBase& e = editor();
  const QPoint local = e.viewport()->mapFromGlobal(point);
  // Negative coordinates are raised to 0 for the unsigned argument, and the answer for them is
  // thrown away below. Scintilla gives -1 where no character is close to the point.
  const long position = e.SendScintilla(S::SCI_POSITIONFROMPOINTCLOSE,
                                        static_cast<unsigned long>(std::max(local.x(), 0)), std::max(local.y(), 0));
  if (position < 0 || local.x() < 0 || local.y() < 0) return -1;
  return static_cast<int>(EditorOffsets(e).OffsetOf(position));
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex) {
  const EditorOffsets offsets(editor());
  // The second argument has priority: where the range does not fit the view, its start is shown.
  editor().SendScintilla(S::SCI_SCROLLRANGE, static_cast<unsigned long>(offsets.PositionOf(endIndex)),
                         offsets.PositionOf(startIndex));
}

QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // Plain text: no attributes anywhere. The run must hold the offset (Orca
  // joins the runs it gets and speaks up to the last one's end); the line is
  // enough and cheap.
  *startOffset = *endOffset = -1;
  const EditorOffsets offsets(editor());
  const long count = offsets.Count();
  const long at = Resolve(offset, count);
  // There is no character at the end of the text, so -1 is refused here too.
  if (at < 0 || at >= count) return {};
  const long line = offsets.LineOf(offsets.PositionOf(at));
  *startOffset = static_cast<int>(offsets.OffsetOf(offsets.LineStart(line)));
  *endOffset = static_cast<int>(offsets.OffsetOf(offsets.LineStart(line + 1)));
  return {};
}

// Every edit by a screen reader ends here. `from` and `to` are byte positions with from <= to,
// which replaceText sees to.
void EditorAccessible::Replace(long from, long to, const QString& text) {
  QsciScintillaBase& e = editor();
  if (e.SendScintilla(S::SCI_GETREADONLY)) return;
  // The editor keeps line feeds only, as a paste does.
  const std::string bytes = NormalizeLineEnds(text.toStdString());
  // A step of its own, not part of a word being typed.
  if (auto* run = e.findChild<TypingRun*>(QString(), Qt::FindDirectChildrenOnly)) run->End();
  e.SendScintilla(S::SCI_BEGINUNDOACTION);
  // The target is apart from the selection, so the edit need not select anything. The length is
  // passed along, so the text may hold null characters.
  e.SendScintilla(S::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
  e.SendScintilla(S::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.data());
  e.SendScintilla(S::SCI_ENDUNDOACTION);
}

void EditorAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, {}); }

// An empty range at the offset; -1 resolves to the end on both sides and appends.
void EditorAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  const EditorOffsets offsets(editor());
  const long count = offsets.Count();
  // Clamped as in text(): a reversed range becomes an insertion at its start. With 10 units, (8,
  // 3) deletes nothing and inserts at 8.
  const long start = std::clamp(Resolve(startOffset, count), 0L, count);
  const long end = std::clamp(Resolve(endOffset, count), start, count);
  Replace(offsets.PositionOf(start), offsets.PositionOf(end), text);
}

}  // namespace kladdo
