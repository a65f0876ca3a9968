// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor: QScintilla with a byte-level interface. Text goes in and out as
// UTF-8 bytes, never through QString, so that bytes which are not valid UTF-8
// come back unchanged.
#include <Qsci/qsciscintilla.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sheets/LineFile.h"

namespace kladdo {

class Bookmarks;
class ChangeBar;
class EditWatcher;
class EditorAccessibility;
class EditorCommands;
class EditorKeyMap;
class Gutter;
class HighlightAll;
class KeptDocuments;
class TypingRun;

class TextEditor : public QsciScintilla {
  Q_OBJECT
 public:
  static constexpr int kDesignedFontSize = 13;  // 17 pixels at 96 dpi
  // The largest size, however it is set (menu, Ctrl+wheel, the settings
  // file): a few characters fill a screen, and the face still draws each
  // character with the same width.
  static constexpr int kLargestFontSize = 300;

  explicit TextEditor(QWidget* parent = nullptr);
  ~TextEditor() override;

  std::string Text() const;
  // The text without a copy; valid until the next change.
  std::string_view TextView() const;
  // Replaces the whole text; the undo history starts anew.
  void SetText(std::string_view text);
  // The same from file text (any line ends), handed over in pieces so that a
  // big sheet is not held twice on the way.
  void SetFileText(std::string_view fileText);
  // Each sheet (key) keeps its own document while Kladdo runs, and with it
  // its own undo and redo history. Shows the key's document holding
  // `fileText` (any line ends): left as it is when it holds that text
  // already, else replaced as one step that Ctrl+Z takes back (a text that
  // another program wrote). A document made new starts without history.
  void ShowKeptText(int key, std::string_view fileText);
  // Replaces the whole text as one step that Ctrl+Z takes back (a sample, an
  // opened file, a restored backup). When the history would have to hold
  // more than kLargestUndoneReplace bytes for it, it starts anew instead.
  void ReplaceFileText(std::string_view fileText);
  void ReplaceLines(const Lines& lines);
  static constexpr std::size_t kLargestUndoneReplace = 64u * 1024 * 1024;
  KeptDocuments& keptDocuments() { return *documents_; }
  // True once the text was changed after SetText.
  bool ChangedSinceSet() const;
  // True while SetText is at work.
  bool replacingText() const { return replacingText_; }

  Lines GetLines() const;
  void SetLines(const Lines& lines);
  int LineCount() const;              // 0 for an empty editor
  std::string Line(int index) const;  // from 0, without its line end

  int CaretLine() const;                // from 1
  int CaretColumn() const;              // display column from 1, tabs expanded
  int CaretByteInLine() const;          // byte offset in the caret's line, from 0
  void SetCaret(int line, int column);  // both from 1; column is a display column
  // The caret `byte` bytes into a line (from 1); both kept within the text.
  void SetCaretAtByte(int line, std::size_t byte);

  // Replaces the selection (or inserts at the caret) as one undo step.
  void ReplaceSelectionBytes(std::string_view text);

  int FontSize() const { return fontSize_; }
  // Sizes above kLargestFontSize become that one.
  void SetFontSize(int points);

  bool GutterVisible() const;
  void SetGutterVisible(bool visible);

  // Marks every occurrence of text in the whole editor, ignoring letter case,
  // literally; the marks follow while the text is edited. The empty text
  // removes all marks.
  void HighlightAll(std::string_view text);
  const std::string& HighlightedText() const;
  // True while a large text still gets its marks in the background.
  bool HighlightPending() const;
  // The lines changed since the sheet came into the editor turn from yellow
  // to green in the change bar (after a save of all sheets).
  void MarkSaved();
  // A sheet came newly into the editor: no line counts as changed (SetText
  // does this itself).
  void ResetChangeBar();

  // The attached features, for their own commands and for tests.
  Bookmarks& bookmarks() { return *bookmarks_; }
  ChangeBar& changeBar() { return *changeBar_; }
  EditorCommands& commands() { return *commands_; }
  const EditorKeyMap& keyMap() const { return *keyMap_; }
  Gutter& gutter() { return *gutter_; }

 signals:
  void painted();
  // SetText put a whole new text in.
  void textReplaced();
  // Ctrl with the mouse wheel: the font should grow (steps > 0) or shrink by
  // this many points. The editor does not zoom by itself, so the size stays
  // the one that is stored.
  void fontSizeStepRequested(int steps);

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void ApplyFont();
  void OnLinesEdited();
  void OnChangeAnnounced(bool insertion, long position, long length);
  enum class History { Restart, OneStep };
  void BeginReplacing();
  // Puts a text in through `append`; the caller is between BeginReplacing
  // and EndReplacing.
  void PutText(std::size_t size, History history, const std::function<void()>& append);
  void PutFileText(std::string_view fileText, History history);
  History HistoryForReplacing(std::size_t newSize) const;
  void EndReplacing();

  int fontSize_ = kDesignedFontSize;
  bool replacingText_ = false;
  int wheelAngle_ = 0;  // eighths of a degree of Ctrl+wheel not yet turned into a step
  long lineCount_ = 1;
  EditWatcher* watcher_ = nullptr;
  Gutter* gutter_ = nullptr;
  ChangeBar* changeBar_ = nullptr;
  kladdo::HighlightAll* searchMarks_ = nullptr;
  kladdo::HighlightAll* wordMarks_ = nullptr;
  TypingRun* typingRun_ = nullptr;
  std::unique_ptr<Bookmarks> bookmarks_;
  std::unique_ptr<EditorCommands> commands_;
  std::unique_ptr<EditorKeyMap> keyMap_;
  std::unique_ptr<EditorAccessibility> accessibility_;
  std::unique_ptr<KeptDocuments> documents_;
};

}  // namespace kladdo
