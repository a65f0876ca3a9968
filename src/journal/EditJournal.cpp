// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/EditJournal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "journal/FileSyncer.h"
#include "sheets/LineFile.h"
#include "sheets/TextHash.h"

namespace kladdo {

namespace {

std::vector<EditJournal*>& Live() {
  static std::vector<EditJournal*> live;
  return live;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Result WriteError(const std::string& path, int err) {
  return Result::Failed("Das Protokoll \"" + path + "\" konnte nicht geschrieben werden: " + SystemError(err));
}

// Writes `contents` as the journal at `path` through a new file renamed into
// place; the file stays open for the edits that follow. Safe on any thread.
EditJournal::Written WriteJournalFile(const std::string& path, std::string_view contents) {
  EditJournal::Written written;
  std::string temp = FolderOf(path) + "/." + path.substr(path.rfind('/') + 1) + ".neu-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    written.result = WriteError(path, errno);
    return written;
  }
  ::fchmod(fd, 0600);
  if (!WriteAll(fd, contents) || ::rename(temp.c_str(), path.c_str()) != 0) {
    written.result = WriteError(path, errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return written;
  }
  written.fd = fd;
  written.size = contents.size();
  return written;
}

}  // namespace

EditJournal::EditJournal(TextSource text, FileSyncer* syncer) : text_(std::move(text)), syncer_(syncer) {
  Live().push_back(this);
}

EditJournal::~EditJournal() {
  Close();
  std::erase(Live(), this);
}

void EditJournal::Close() {
  // Dropped: the journal file is given up here; a failed write aside shows
  // at the next flush, which starts a new one.
  (void)SettleAside();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void EditJournal::Restart(std::string path, int sheet, bool textIsSheetFile, std::optional<SheetFile> file,
                          std::optional<SheetFileState> sheetFile) {
  Close();
  sheetFile_ = sheetFile;
  path_ = std::move(path);
  sheet_ = sheet;
  onDisk_ = textIsSheetFile;
  const bool opened = file && !textIsSheetFile && !file->openedPath.empty();
  file_ = textIsSheetFile || opened ? std::move(file) : std::nullopt;
  started_ = baseWritten_ = broken_ = false;
  header_.clear();
  pending_.clear();
  fileSize_ = 0;
}

void EditJournal::Stop() {
  Close();
  path_.clear();
  started_ = baseWritten_ = false;
  header_.clear();
  pending_.clear();
}

std::string EditJournal::SheetFileRecord() const {
  if (!sheetFile_) return {};
  return journal::EncodeSheetFileAtStart(sheetFile_->exists, sheetFile_->size, sheetFile_->bytesHash);
}

void EditJournal::Begin() {
  started_ = true;
  if (onDisk_ && file_ && file_->size >= kSnapshotBelow) {
    header_ = journal::EncodeMagic() + journal::EncodeSheetFileBase(sheet_, file_->size, file_->bytesHash) +
              SheetFileRecord();
    return;
  }
  // A big file opened into the sheet is on disk too: referring to it spares
  // the first key a copy of the whole text.
  if (!onDisk_ && file_ && file_->size >= kSnapshotBelow) {
    header_ = journal::EncodeMagic() +
              journal::EncodeOpenedFileBase(sheet_, file_->size, file_->bytesHash, file_->openedPath) +
              SheetFileRecord();
    return;
  }
  const std::string_view text = text_();
  if (onDisk_ && text.size() >= kSnapshotBelow) {
    header_ = journal::EncodeMagic() + journal::EncodeFileBase(sheet_, text.size(), HashBytes(text)) +
              SheetFileRecord();
  } else if (text.size() >= kWriteAsideAbove) {
    // Only the copy is made here: the edit that follows changes the text.
    // Dropped: a large text is written aside, and that write reports at the
    // next flush.
    (void)WriteSnapshot();
  } else {
    header_ = journal::EncodeMagic() + journal::EncodeSnapshotBase(sheet_, text) + SheetFileRecord();
  }
}

void EditJournal::Inserting(std::uint64_t position, std::string_view text) {
  if (path_.empty() || text.empty()) return;
  if (!started_) Begin();
  // Typing adds to the insertion before it.
  if (!pending_.empty()) {
    journal::Edit& last = pending_.back();
    if (last.insert && last.position + last.text.size() == position) {
      last.text += text;
      return;
    }
  }
  pending_.push_back({true, position, 0, std::string(text)});
}

void EditJournal::Deleting(std::uint64_t position, std::uint64_t length) {
  if (path_.empty() || length == 0) return;
  if (!started_) Begin();
  if (!pending_.empty()) {
    journal::Edit& last = pending_.back();
    if (!last.insert && last.position == position) {  // Delete key held
      last.length += length;
      return;
    }
    if (!last.insert && position + length == last.position) {  // Backspace held
      last.position = position;
      last.length += length;
      return;
    }
  }
  pending_.push_back({false, position, length, {}});
}

Result EditJournal::WriteWhole(std::string_view contents) {
  Close();
  // Until a whole write works, the next flush starts anew from the text.
  broken_ = true;
  return TakeWritten(WriteJournalFile(path_, contents));
}

Result EditJournal::TakeWritten(Written written) {
  if (written.fd < 0) {
    broken_ = true;
    return written.result;
  }
  fd_ = written.fd;
  fileSize_ = written.size;
  baseWritten_ = true;
  broken_ = false;
  if (syncer_) syncer_->Sync(fd_, FolderOf(path_));
  return {};
}

Result EditJournal::WriteSnapshot() {
  const std::string_view text = text_();
  header_.clear();
  if (text.size() < kWriteAsideAbove) {
    header_ = journal::EncodeMagic() + journal::EncodeSnapshotBase(sheet_, text) + SheetFileRecord();
    return WriteWhole(header_);
  }
  Close();
  broken_ = true;  // until the write aside is taken in
  aside_ = std::async(std::launch::async, [path = path_, contents = journal::UnsealedSnapshotJournal(sheet_, text),
                                            fileRecord = SheetFileRecord()]() mutable {
    // Behind the window and the X server when cores are few: the user waits
    // for them, nobody waits for this copy.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    journal::SealSnapshotJournal(contents);
    contents += fileRecord;
    return WriteJournalFile(path, contents);
  });
  return {};
}

Result EditJournal::SettleAside() {
  if (!aside_.valid()) return {};
  return TakeWritten(aside_.get());
}

Result EditJournal::Flush() {
  if (path_.empty() || !started_) return {};
  if (aside_.valid()) {
    // The edits wait in memory until their base is on disk.
    if (aside_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return {};
    if (Result settled = SettleAside(); !settled.ok()) return settled;
  }
  std::string records;
  for (const journal::Edit& e : pending_) records += journal::EncodeEdit(e);
  pending_.clear();
  // Start anew from the text as it is now: it holds every edit.
  if (broken_) return WriteSnapshot();
  if (!baseWritten_) return WriteWhole(header_ + records);
  if (records.empty()) return {};
  if (!WriteAll(fd_, records)) {
    broken_ = true;
    return WriteError(path_, errno);
  }
  fileSize_ += records.size();
  if (syncer_) syncer_->Sync(fd_);
  if (fileSize_ > std::max<std::uint64_t>(kCompactAbove, 2 * TextSize())) return WriteSnapshot();
  return {};
}

void EditJournal::Discard(bool textIsSheetFile, std::optional<SheetFile> file,
                          std::optional<SheetFileState> sheetFile) {
  const std::string path = path_;
  Close();
  if (!path.empty() && baseWritten_) ::unlink(path.c_str());
  Restart(path, sheet_, textIsSheetFile, file, sheetFile);
}

void EditJournal::FlushAllForExit() {
  for (EditJournal* j : Live()) {
    // Dropped: the process is going; nobody is left to tell.
    (void)j->SettleAside();
    (void)j->Flush();
  }
}

}  // namespace kladdo
