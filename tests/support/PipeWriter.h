// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A named pipe with a writer that has sent its text and then either ends or
// stays open without sending more, as a paused program would. No thread and
// no waiting: a reader held open here lets the writer open at once, and the
// text waits in the pipe for the reader under test.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace kladdo::testing {

class PipeWriter {
 public:
  enum class After { End, StayQuiet };

  PipeWriter(const std::string& path, std::string_view text, After after) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    written_ = writer_ >= 0 && ::write(writer_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (after == After::End) CloseWriter();
  }
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;
  ~PipeWriter() {
    CloseWriter();
    if (reader_ >= 0) ::close(reader_);
  }
  // The pipe is there and holds the whole text.
  bool ok() const { return reader_ >= 0 && written_; }

 private:
  void CloseWriter() {
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
  }
  int reader_ = -1, writer_ = -1;
  bool written_ = false;
};

}  // namespace kladdo::testing
