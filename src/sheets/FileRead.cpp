// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file, bounded: what is not a file (a device, a socket) is
// not read at all, a file larger than Kladdo can hold is refused before a
// byte is read, and a pipe is read without waiting on it for long.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sheets/LineFile.h"

namespace kladdo {

void AskForHugePages(char* data, std::size_t size);

namespace {

std::atomic<std::uint64_t> readLimitForTesting{0};

// What the system can still give without swapping, from /proc/meminfo.
std::uint64_t AvailableMemory() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (info >> key >> kib) {
    std::getline(info, unit);
    if (key == "MemAvailable:") return kib * 1024;
  }
  return 0;
}

// "1.536 MB": sizes in the German way.
std::string Megabytes(std::uint64_t bytes) {
  std::string digits = std::to_string((bytes + 512 * 1024) / (1024 * 1024));
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ".");
  return digits + " MB";
}

Result TooLarge(const std::string& path, std::uint64_t size, std::uint64_t limit) {
  return Result::Failed("Die Datei \"" + path + "\" ist zu groß" + (size > 0 ? " (" + Megabytes(size) + ")" : "") +
                        ". Kladdo öffnet Dateien bis " + Megabytes(limit) +
                        (limit < kMaxTextBytes ? " (so viel Arbeitsspeicher ist jetzt frei)." : "."));
}

}  // namespace

std::uint64_t ReadLimit() {
  if (const std::uint64_t forced = readLimitForTesting.load()) return forced;
  // The text, the editor's copy and its styles: about three times the file.
  const std::uint64_t free = AvailableMemory();
  return free == 0 ? kMaxTextBytes : std::min<std::uint64_t>(kMaxTextBytes, free / 3);
}

void SetReadLimitForTesting(std::uint64_t bytes) { readLimitForTesting = bytes; }

Result ReadFileBytes(const std::string& path, std::string& data) {
  // The path's bytes as they are: a name that is not UTF-8 opens too. Not
  // blocking: opening a pipe nobody writes to would wait for a writer.
  struct stat st {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    return Result::Failed("Die Datei \"" + path + "\" kann nicht gelesen werden: " +
                          (err == ENOENT ? std::string("Es gibt sie nicht.") : SystemError(err)));
  }
  const auto fail = [&](Result r) {
    ::close(fd);
    data.clear();
    return r;
  };
  if (::fstat(fd, &st) != 0) return fail(Result::Failed("Die Datei \"" + path + "\" kann nicht gelesen werden: " + SystemError(errno)));
  if (S_ISDIR(st.st_mode)) return fail(Result::Failed("\"" + path + "\" ist ein Ordner, keine Datei."));
  const bool pipe = S_ISFIFO(st.st_mode);
  if (!pipe && !S_ISREG(st.st_mode))
    return fail(Result::Failed("\"" + path + "\" ist keine gewöhnliche Datei, sondern ein Gerät oder eine Verbindung; "
                               "Kladdo liest daraus nicht."));
  // Free memory is asked only where it can matter: the sheets and the
  // settings of every start are small, and /proc/meminfo is not free.
  constexpr std::uint64_t kAskMemoryFrom = std::uint64_t{64} << 20;
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  const bool ask = pipe || size > kAskMemoryFrom || readLimitForTesting.load() != 0;
  const std::uint64_t limit = ask ? ReadLimit() : kMaxTextBytes;
  if (!pipe && size > limit) return fail(TooLarge(path, size, limit));
  data.clear();
  if (st.st_size > 0) {
    data.reserve(static_cast<std::size_t>(st.st_size));
    AskForHugePages(data.data(), data.capacity());
  }
  // A pipe gives what its writer sends; a writer that stops sending without
  // ending holds up the window no longer than this.
  constexpr auto kPipeWait = std::chrono::seconds(1);
  auto lastData = std::chrono::steady_clock::now();
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && pipe) {
      const auto waited = std::chrono::steady_clock::now() - lastData;
      if (waited >= kPipeWait)
        return fail(Result::Failed("Aus \"" + path + "\" kam eine Sekunde lang nichts mehr, und das Ende fehlt; "
                                   "Kladdo liest nicht weiter."));
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kPipeWait - waited).count()) + 1);
      continue;
    }
    if (n < 0) return fail(Result::Failed("Die Datei \"" + path + "\" kann nicht gelesen werden: " + SystemError(errno)));
    if (n == 0) break;
    // A file that grows while it is read (or a pipe without end) stops at the limit.
    if (data.size() + static_cast<std::size_t>(n) > limit) return fail(TooLarge(path, 0, limit));
    data.append(buffer, static_cast<std::size_t>(n));
    lastData = std::chrono::steady_clock::now();
  }
  ::close(fd);
  return {};
}

bool FileHolds(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  std::string piece(std::size_t{1} << 20, '\0');
  std::size_t at = 0;
  bool same = true;
  while (same) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      same = got == 0 && at == bytes.size();
      break;
    }
    const auto n = static_cast<std::size_t>(got);
    same = at + n <= bytes.size() && bytes.compare(at, n, std::string_view(piece.data(), n)) == 0;
    at += n;
  }
  ::close(fd);
  return same;
}

}  // namespace kladdo
