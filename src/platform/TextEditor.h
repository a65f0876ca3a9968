#pragma once
// The editor: QScintilla with a byte-level interface. Text goes in and out as
// UTF-8 bytes, never through QString, so that bytes which are not valid UTF-8
// come back unchanged.
#include <Qsci/qsciscintilla.h>

#include <string>
#include <string_view>

#include "sheets/LineFile.h"

namespace kladdo {

class TextEditor : public QsciScintilla {
  Q_OBJECT
 public:
  static constexpr int kDesignedFontSize = 13;  // 17 pixels at 96 dpi

  explicit TextEditor(QWidget* parent = nullptr);

  std::string Text() const;
  // Replaces the whole text; the undo history starts anew.
  void SetText(std::string_view text);

  Lines GetLines() const;
  void SetLines(const Lines& lines);
  int LineCount() const;  // 0 for an empty editor
  std::string Line(int index) const;  // from 0, without its line end

  int CaretLine() const;          // from 1
  int CaretColumn() const;        // display column from 1, tabs expanded
  int CaretByteInLine() const;    // byte offset in the caret's line, from 0
  void SetCaret(int line, int column);  // both from 1; column is a display column

  // Replaces the selection (or inserts at the caret) as one undo step.
  void ReplaceSelectionBytes(std::string_view text);

  int FontSize() const { return fontSize_; }
  void SetFontSize(int points);

  bool GutterVisible() const { return gutterVisible_; }
  void SetGutterVisible(bool visible);

 signals:
  void painted();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void ApplyFont();

  int fontSize_ = kDesignedFontSize;
  bool gutterVisible_ = false;
};

}  // namespace kladdo
