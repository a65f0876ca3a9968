// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader sees of the editor: its text, the caret, the
// selections, and edits made through the screen reader. Offsets are UTF-16
// code units as Qt's accessibility expects; every request converts only
// around the place it asks about (see EditorOffsets), so that a request at
// the end of a large text costs as little as one at its start. Only a
// request for the whole text reads the whole text.
#include <QAccessibleWidget>
#include <vector>

class QsciScintillaBase;

namespace kladdo {

class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
 public:
  explicit EditorAccessible(QsciScintillaBase* editor);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;

  // Text
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // Editable text
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  enum class Side { Before, At, After };
  QsciScintillaBase& editor() const;
  QString Segment(Side side, int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                  int* endOffset) const;
  QString LineSegment(Side side, long offset, int* startOffset, int* endOffset) const;
  // The non-empty selections in the order of the text: Scintilla's number
  // and the byte range of each.
  struct Range {
    long number, start, end;
  };
  std::vector<Range> Selections() const;
  void Replace(long from, long to, const QString& text);
};

}  // namespace kladdo
