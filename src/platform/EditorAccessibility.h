// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Speaks for the editor to assistive technology. While none is active the
// editor gets a plain widget interface and costs nothing per keystroke.
// While one is active (a screen reader) the editor gets EditorAccessible,
// and this object reports what a screen reader needs: the text of each edit,
// the caret and the selection, with offsets from Scintilla's UTF-16 line
// index, which is kept only for that time (it costs memory).
//
// QScintilla's own bridge is never used: it counts the characters from the
// start of the text at every edit and caret move, about 375 ms per keystroke
// at the end of 50 MB.
#include <QAccessible>
#include <QObject>
#include <QString>

class QsciScintillaBase;

namespace kladdo {

class EditWatcher;

class EditorAccessibility : public QObject, public QAccessible::ActivationObserver {
 public:
  EditorAccessibility(QsciScintillaBase& editor, EditWatcher& watcher);
  ~EditorAccessibility() override;
  EditorAccessibility(const EditorAccessibility&) = delete;
  EditorAccessibility& operator=(const EditorAccessibility&) = delete;

  void accessibilityActiveChanged(bool active) override;

  // True while assistive technology is active and the editor's own bridge runs.

  // A change of more bytes than this is not told with its text: a screen
  // reader that gets the text of a whole 50 MB sheet (as at a start) is busy
  // with it for half a minute and speaks no key in that time, and the two
  // texts of a switch between 1 MB sheets take a third of a second on the
  // bus. Such a change is told as a caret move, and the screen reader reads
  // the caret's line of the new text. A paste up to this size is told.
  static constexpr long kMostToldBytes = 64 * 1024;

  // While the whole text is replaced (a sheet switch, a sheet loaded in
  // pieces) no piece of the old or the new text is told: a screen reader
  // would read the sheet being left. The new text is told as a caret move,
  // so that its first line is read.
  void SetReplacingText(bool replacing);

  // Where the reports go: QAccessible::updateAccessibility, unless a test
  // records them (Qt passes no report on, not even to its update handler,
  // while its platform has no screen reader, as offscreen). Returns the
  // sink before.
  using EventSink = void (*)(QAccessibleEvent* event);
  static EventSink SetEventSink(EventSink sink);

 private:
  static QAccessibleInterface* Factory(const QString& className, QObject* object);
  void Start();
  void Stop(bool reportPending);
  void DropInterface();
  void OnChangeAnnounced(bool insertion, long position, long length);
  void OnLinesEdited();
  void OnUpdateUi();

  // The change Scintilla announced, with what has to be read before it
  // happens: where it starts in units and the text it deletes.
  struct Change {
    bool pending = false;
    bool insertion = false;
    // Too large to be told as text (see kMostToldBytes).
    bool untold = false;
    // Takes the whole text away, or fills an empty one (a new sheet): the
    // caret is told again even where its offset stays.
    bool wholeText = false;
    // Bytes that are not UTF-8 next to the change may join or part from it:
    // then the whole lines around it are reported as replaced.
    bool wholeLines = false;
    long position = 0;
    long length = 0;
    long offset = 0;
    long linesFrom = 0;  // byte position where the reported lines start
    QString removed;
  };

  QsciScintillaBase& editor_;
  EditWatcher& watcher_;
  bool bridged_ = false;
  bool replacing_ = false;
  Change change_;
  // What the screen reader was last told.
  bool edited_ = false;
  long caretPosition_ = -1;
  long anchorPosition_ = -1;
  long caretOffset_ = -1;
  long selectionStart_ = 0;
  long selectionEnd_ = 0;
};

}  // namespace kladdo
