// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/VersionFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kladdo {

namespace {
// Between two pieces the search may be given up.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
}  // namespace

VersionFolder::VersionFolder(const std::string& path)
    : folder_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

VersionFolder::~VersionFolder() {
  if (folder_ >= 0) ::close(folder_);
}

bool VersionFolder::Read(const std::string& name, std::uint64_t limit, std::string& bytes,
                         const std::function<bool()>& stopped) const {
  bytes.clear();
  if (folder_ < 0 || name.empty() || name.find('/') != std::string::npos) return false;
  // Not blocking: a pipe put there would wait for a writer.
  const int fd = ::openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= limit;
  if (ok) {
    // A file that grows meanwhile is read as far as it was long.
    const auto size = static_cast<std::size_t>(st.st_size);
    bytes.resize(size);
    std::size_t have = 0;
    while (ok && have < size) {
      if (stopped()) {
        ok = false;
        break;
      }
      const ssize_t n = ::read(fd, bytes.data() + have, std::min(kPieceBytes, size - have));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace kladdo
