// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/EditJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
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

std::string WriteError(const std::string& path, int err) {
  return "Das Protokoll \"" + path + "\" konnte nicht geschrieben werden: " + SystemError(err);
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
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void EditJournal::Restart(std::string path, int sheet, bool textIsSheetFile) {
  Close();
  path_ = std::move(path);
  sheet_ = sheet;
  onDisk_ = textIsSheetFile;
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

void EditJournal::Begin() {
  started_ = true;
  const std::string_view text = text_();
  if (onDisk_ && text.size() >= kSnapshotBelow)
    header_ = journal::EncodeMagic() + journal::EncodeFileBase(sheet_, text.size(), HashBytes(text));
  else
    header_ = journal::EncodeMagic() + journal::EncodeSnapshotBase(sheet_, text);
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

std::string EditJournal::WriteWhole(std::string_view contents) {
  Close();
  std::string temp = FolderOf(path_) + "/." + path_.substr(path_.rfind('/') + 1) + ".neu-XXXXXX";
  // Until a whole write works, the next flush starts anew from the text.
  broken_ = true;
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return WriteError(path_, errno);
  ::fchmod(fd, 0600);
  if (!WriteAll(fd, contents) || ::rename(temp.c_str(), path_.c_str()) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return WriteError(path_, err);
  }
  fd_ = fd;
  fileSize_ = contents.size();
  baseWritten_ = true;
  broken_ = false;
  if (syncer_) syncer_->Sync(fd_, FolderOf(path_));
  return {};
}

std::string EditJournal::Flush() {
  if (path_.empty() || !started_) return {};
  std::string records;
  for (const journal::Edit& e : pending_) records += journal::EncodeEdit(e);
  pending_.clear();
  if (broken_) {
    // Start anew from the text as it is now: it holds every edit.
    header_ = journal::EncodeMagic() + journal::EncodeSnapshotBase(sheet_, text_());
    return WriteWhole(header_);
  }
  if (!baseWritten_) return WriteWhole(header_ + records);
  if (records.empty()) return {};
  if (!WriteAll(fd_, records)) {
    broken_ = true;
    return WriteError(path_, errno);
  }
  fileSize_ += records.size();
  if (syncer_) syncer_->Sync(fd_);
  const std::uint64_t textSize = text_().size();
  if (fileSize_ > std::max<std::uint64_t>(kCompactAbove, 2 * textSize)) {
    header_ = journal::EncodeMagic() + journal::EncodeSnapshotBase(sheet_, text_());
    return WriteWhole(header_);
  }
  return {};
}

void EditJournal::Discard(bool textIsSheetFile) {
  const std::string path = path_;
  Close();
  if (!path.empty() && baseWritten_) ::unlink(path.c_str());
  Restart(path, sheet_, textIsSheetFile);
}

void EditJournal::FlushAllForExit() {
  for (EditJournal* j : Live()) j->Flush();
}

}  // namespace kladdo
