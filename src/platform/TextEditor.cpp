#include "platform/TextEditor.h"

#include <QFont>

namespace kladdo {

TextEditor::TextEditor(QWidget* parent) : QsciScintilla(parent) {
  setUtf8(true);
  SendScintilla(SCI_SETEOLMODE, SC_EOL_LF);
  setWrapMode(WrapNone);
  setAutoIndent(false);
  setBraceMatching(NoBraceMatch);
  SendScintilla(SCI_SETFONTQUALITY, SC_EFF_QUALITY_NON_ANTIALIASED);
  ApplyFont();
  SetGutterVisible(false);
}

void TextEditor::ApplyFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setStyleStrategy(QFont::NoAntialias);
  // Scintilla cannot draw a size below one point; the remembered value stays.
  font.setPointSize(fontSize_ > 0 ? fontSize_ : 1);
  setFont(font);
}

void TextEditor::SetFontSize(int points) {
  fontSize_ = points;
  ApplyFont();
}

void TextEditor::SetGutterVisible(bool visible) {
  gutterVisible_ = visible;
  for (int m = 0; m < 5; ++m) setMarginWidth(m, 0);
  if (visible) {
    setMarginLineNumbers(1, true);
    setMarginWidth(1, QStringLiteral("00"));
  }
}

std::string TextEditor::Text() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  if (length <= 0) return {};
  const char* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
  return std::string(data, static_cast<std::size_t>(length));
}

void TextEditor::SetText(std::string_view text) {
  SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
  SendScintilla(SCI_CLEARALL);
  if (!text.empty())
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
  SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_GOTOPOS, 0UL);
}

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
  SendScintilla(SCI_SCROLLCARET);
}

void TextEditor::ReplaceSelectionBytes(std::string_view text) {
  SendScintilla(SCI_BEGINUNDOACTION);
  SendScintilla(SCI_REPLACESEL, static_cast<uintptr_t>(0), std::string(text).c_str());
  SendScintilla(SCI_ENDUNDOACTION);
}

void TextEditor::paintEvent(QPaintEvent* e) {
  QsciScintilla::paintEvent(e);
  emit painted();
}

}  // namespace kladdo
