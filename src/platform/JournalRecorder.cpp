// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/JournalRecorder.h"

#include <algorithm>

#include "platform/TextEditor.h"

namespace kladdo {

// Wires three sources to the journal: modification notices go through OnModified, both single-shot
// timers end in FlushNow, and a text replaced as a whole restarts the journal. The journal itself
// reads the editor through the two callbacks given to it here.
JournalRecorder::JournalRecorder(TextEditor& editor, FileSyncer* syncer) : QObject(&editor), editor_(editor) {
  journal_ = std::make_unique<EditJournal>(
      [this] {
        const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        if (length <= 0) return std::string_view();
        // Scintilla moves its gap to make the text one piece; the pointer holds only until the
        // text changes again.
        const char* data = static_cast<const char*>(
            editor_.SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        return std::string_view(data, static_cast<std::size_t>(length));
      },
      syncer);
  // The length alone, without gathering the text into one piece.
  journal_->SetSizeSource([this] {
    return static_cast<std::uint64_t>(std::max(0L, editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
  });
  idle_.setSingleShot(true);
  idle_.setInterval(kIdleMs);
  longest_.setSingleShot(true);
  longest_.setInterval(kLongestWaitMs);
  connect(&idle_, &QTimer::timeout, this, &JournalRecorder::FlushNow);
  connect(&longest_, &QTimer::timeout, this, &JournalRecorder::FlushNow);
  connect(&editor_, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char* text, int length, int, int, int, int, int, int) {
            OnModified(position, type, text, length);
          });
  connect(&editor_, &TextEditor::textReplaced, this, &JournalRecorder::OnTextReplaced);
}

JournalRecorder::~JournalRecorder() = default;

void JournalRecorder::Follow(const std::string& path, int sheet, bool textIsSheetFile,
                             std::optional<EditJournal::SheetFile> file,
                             std::optional<EditJournal::SheetFileState> sheetFile) {
  // Must come before Restart: edits still waiting belong to the sheet followed so far, not to the
  // new path.
  FlushNow();
  journal_->Restart(path, sheet, textIsSheetFile, file, sheetFile);
}

void JournalRecorder::Saved(bool textIsSheetFile, std::optional<EditJournal::SheetFile> file,
                            std::optional<EditJournal::SheetFileState> sheetFile) {
  // Forgets an insertion announced but not yet read. A TakeInsertion still queued then finds
  // length 0 and adds nothing to the discarded journal.
  insertLength_ = 0;
  idle_.stop();
  longest_.stop();
  journal_->Discard(textIsSheetFile, file, sheetFile);
}

void JournalRecorder::Stop() {
  FlushNow();
  journal_->Stop();
}

void JournalRecorder::OnTextReplaced() {
  // A new text that no file holds: the journal starts from it.
  // The sheet file is still the one read before.
  if (journal_->recording())
    Follow(journal_->path(), journal_->sheet(), false, std::nullopt, journal_->sheetFileAtStart());
}

void JournalRecorder::OnModified(int position, int type, const char*, int length) {
  if (!(type & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE))) return;
  // The text is now as the previous change left it.
  TakeInsertion();
  // Changes made while the editor replaces its text are not recorded one by one; OnTextReplaced
  // starts the journal afresh instead.
  if (editor_.replacingText() || !journal_->recording() || length <= 0) return;
  journal_->BeforeEdit();
  if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT) {
    // Scintilla announces where and how much, not what: the bytes are read
    // once they are in.
    insertAt_ = position;
    insertLength_ = length;
    // One queued call is enough for a run of insertions, since each later change takes the
    // previous insertion itself.
    if (!takeQueued_) {
      takeQueued_ = true;
      QMetaObject::invokeMethod(this, &JournalRecorder::TakeInsertion, Qt::QueuedConnection);
    }
  } else {
    // The notice comes before the deletion, so the bytes are still in the text here.
    journal_->Deleting(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
  }
  // Each change restarts the idle timer, but the longest wait counts from the first one: with a
  // key every 100 ms the idle timer never fires, and the flush comes after 1000 ms.
  idle_.start();
  if (!longest_.isActive()) longest_.start();
}

// Must run before the next change shifts positions: after 3 bytes inserted at 5, deleting 2 at 0
// would move them to 3.
void JournalRecorder::TakeInsertion() {
  takeQueued_ = false;
  if (insertLength_ <= 0) return;
  const long at = insertAt_, length = insertLength_;
  insertLength_ = 0;
  const auto* data = reinterpret_cast<const char*>(
      editor_.SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(at), length));
  // An insertion reaching past the end of the text is dropped: 5 bytes at 10 need a length of at
  // least 15.
  if (data && at + length <= editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
    journal_->Inserting(static_cast<std::uint64_t>(at), std::string_view(data, static_cast<std::size_t>(length)));
}

void JournalRecorder::FlushNow() {
  // Before the pending() test, so that an insertion not yet read goes out with this flush.
  TakeInsertion();
  idle_.stop();
  longest_.stop();
  if (!journal_->pending()) return;
  if (const Result flushed = journal_->Flush(); !flushed.ok()) emit failed(QString::fromStdString(flushed.reason()));
  // The edits wait for their base, written on another thread.
  if (journal_->writingAside()) idle_.start();
}

}  // namespace kladdo
