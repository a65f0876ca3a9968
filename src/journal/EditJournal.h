// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journal of one sheet's edits in this run: every change to the editor's
// text is recorded as it happens and written out by Flush, so that the cost
// of a flush follows the size of the change, not of the sheet. The journal
// starts from a base, the text the editor held before the first edit: a
// reference to the saved sheet file (its length and hash) when the file holds
// that text and it is large, otherwise the text itself.
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/JournalFormat.h"
#include "sheets/Result.h"

namespace kladdo {

class FileSyncer;

class EditJournal {
 public:
  // Texts below this size are stored in the journal's base: cheap, and the
  // journal then does not depend on the sheet file.
  static constexpr std::uint64_t kSnapshotBelow = 64 * 1024;
  // The journal is rewritten as one snapshot when it grows past this, or past
  // twice the text's size, whichever is larger.
  static constexpr std::uint64_t kCompactAbove = 1024 * 1024;

  // A base copied from a text this large is written on a thread of its own,
  // so that typing does not wait for it; edits wait in memory meanwhile.
  static constexpr std::uint64_t kWriteAsideAbove = 1024 * 1024;

  using TextSource = std::function<std::string_view()>;
  using SizeSource = std::function<std::uint64_t()>;
  // What is known of the saved sheet file without reading it.
  struct SheetFile {
    std::uint64_t size = 0;
    std::uint64_t bytesHash = 0;
    // Set for a file opened into the sheet (absolute): the text is that
    // file's, not the sheet file's.
    std::string openedPath = {};
  };

  // The sheet file as Kladdo last read or wrote it, when typing starts.
  struct SheetFileState {
    bool exists = false;
    std::uint64_t size = 0;
    std::uint64_t bytesHash = 0;
  };

  EditJournal(TextSource text, FileSyncer* syncer);
  // The text's size, when it is cheaper to ask for than the text itself.
  void SetSizeSource(SizeSource size) { size_ = std::move(size); }
  ~EditJournal();
  EditJournal(const EditJournal&) = delete;
  EditJournal& operator=(const EditJournal&) = delete;

  // From now on the editor's text is the base; edits go to `path`. A journal
  // file already there is replaced at the first edit.
  // With `file`, a large base refers to the sheet file by its size and hash,
  // and nothing is read or hashed when typing starts.
  // `sheetFile` is recorded in the journal, so that a recovery can tell
  // whether another program changed the sheet file since.
  void Restart(std::string path, int sheet, bool textIsSheetFile, std::optional<SheetFile> file = std::nullopt,
               std::optional<SheetFileState> sheetFile = std::nullopt);
  // Stops recording: nothing more is written until the next Restart.
  void Stop();

  // Called just before an edit changes the text: the first one takes the base.
  void BeforeEdit() {
    if (!started_ && !path_.empty()) Begin();
  }
  // An insertion, once it happened; a deletion, just before it happens.
  void Inserting(std::uint64_t position, std::string_view text);
  void Deleting(std::uint64_t position, std::uint64_t length);

  bool pending() const { return !pending_.empty() || (!baseWritten_ && started_) || aside_.valid(); }
  // Writes what was recorded; returns "" or the reason (German).
  Result Flush();
  // The sheet is saved: the file goes, and the saved text is the new base.
  void Discard(bool textIsSheetFile, std::optional<SheetFile> file = std::nullopt,
               std::optional<SheetFileState> sheetFile = std::nullopt);
  const std::optional<SheetFileState>& sheetFileAtStart() const { return sheetFile_; }

  const std::string& path() const { return path_; }
  int sheet() const { return sheet_; }
  std::uint64_t fileSize() const { return fileSize_; }
  bool recording() const { return !path_.empty(); }
  // A base is being written aside: flush again later.
  bool writingAside() const { return aside_.valid(); }
  // Waits for a base being written aside and takes it in; "" or the reason.
  Result SettleAside();

  // Writes what every journal holds, without syncing: for the last moments
  // of a process that is being torn down (a lost display).
  static void FlushAllForExit();

  // A journal file written whole: open for appending, or why not (German).
  struct Written {
    int fd = -1;
    std::uint64_t size = 0;
    Result result;
  };

 private:
  void Begin();
  std::uint64_t TextSize() const { return size_ ? size_() : text_().size(); }
  Result WriteWhole(std::string_view contents);
  // Starts a new journal from the text as it is now; a large one is copied
  // and written aside.
  Result WriteSnapshot();
  Result TakeWritten(Written written);
  // The record of the sheet file at the start, or nothing.
  std::string SheetFileRecord() const;
  void Close();

  TextSource text_;
  SizeSource size_;
  std::optional<SheetFile> file_;
  std::optional<SheetFileState> sheetFile_;
  std::future<Written> aside_;
  FileSyncer* syncer_;
  std::string path_;
  int sheet_ = 0;
  bool onDisk_ = false;
  bool started_ = false;      // the base was taken
  bool baseWritten_ = false;  // the file exists and holds the base
  bool broken_ = false;       // a write failed: the next flush writes anew
  std::string header_;        // the base, until it is written
  std::vector<journal::Edit> pending_;
  int fd_ = -1;
  std::uint64_t fileSize_ = 0;
};

}  // namespace kladdo
