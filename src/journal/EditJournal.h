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
#include <string>
#include <string_view>
#include <vector>

#include "journal/JournalFormat.h"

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

  using TextSource = std::function<std::string_view()>;

  EditJournal(TextSource text, FileSyncer* syncer);
  ~EditJournal();
  EditJournal(const EditJournal&) = delete;
  EditJournal& operator=(const EditJournal&) = delete;

  // From now on the editor's text is the base; edits go to `path`. A journal
  // file already there is replaced at the first edit.
  void Restart(std::string path, int sheet, bool textIsSheetFile);
  // Stops recording: nothing more is written until the next Restart.
  void Stop();

  // Called just before an edit changes the text: the first one takes the base.
  void BeforeEdit() {
    if (!started_ && !path_.empty()) Begin();
  }
  // An insertion, once it happened; a deletion, just before it happens.
  void Inserting(std::uint64_t position, std::string_view text);
  void Deleting(std::uint64_t position, std::uint64_t length);

  bool pending() const { return !pending_.empty() || (!baseWritten_ && started_); }
  // Writes what was recorded; returns "" or the reason (German).
  std::string Flush();
  // The sheet is saved: the file goes, and the saved text is the new base.
  void Discard(bool textIsSheetFile);

  const std::string& path() const { return path_; }
  int sheet() const { return sheet_; }
  std::uint64_t fileSize() const { return fileSize_; }
  bool recording() const { return !path_.empty(); }

  // Writes what every journal holds, without syncing: for the last moments
  // of a process that is being torn down (a lost display).
  static void FlushAllForExit();

 private:
  void Begin();
  std::string WriteWhole(std::string_view contents);
  void Close();

  TextSource text_;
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
