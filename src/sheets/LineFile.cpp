// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/LineFile.h"

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kladdo {

Lines SplitLines(std::string_view text) {
  Lines lines;
  std::size_t start = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF counts as one line end: "a\r\n\nb" gives "a", "" and "b". Without this extra step
      // the LF of the pair would add an empty line of its own.
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinLines(const Lines& lines) {
  std::size_t size = 0;
  // The 2 is the CR LF after each line, so the reserved size is exact and the text never moves
  // while it is built.
  for (const auto& l : lines) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// A big sheet is read into memory that the kernel may back with 2 MB pages:
// far fewer page faults, which are what reading 100 MB costs most.
void AskForHugePages(char* data, std::size_t size) {
  constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
  if (size < 4 * kHuge) return;
  // Advice goes to whole 2 MB pages, so the start is rounded up and the end down, which keeps it
  // inside the buffer: 8 MB of data starting at the 3 MB mark are advised from 4 MB to 10 MB. The
  // result of madvise is ignored because it is a hint; ordinary pages work too.
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::string BigBuffer(std::size_t capacity) {
  std::string buffer;
  buffer.reserve(capacity);
  // Asked after reserve, when the memory has its final place, and before any byte is written,
  // since the first write to a page is what brings it in. Text that outgrows the capacity moves to
  // memory without this advice.
  AskForHugePages(buffer.data(), buffer.capacity());
  return buffer;
}

Result LoadLines(const std::string& path, Lines& lines) {
  std::string data;
  // On failure `lines` keeps what it held before.
  if (Result read = ReadFileBytes(path, data); !read.ok()) return read;
  lines = SplitLines(data);
  return {};
}

// The system's reason in German where users meet it most often.
std::string SystemError(int err) {
  // Takes the number instead of reading errno, so a caller can save it before a close() or
  // unlink() changes it.
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return "Kein Platz mehr auf dem Datenträger.";
    case EACCES:
    case EPERM:
      return "Keine Berechtigung.";
    case EROFS:
      return "Der Datenträger ist schreibgeschützt.";
    // Fits writing, where the file itself is created and a missing part of the path is its folder.
    // ReadFileBytes words a missing file itself when open fails.
    case ENOENT:
      return "Der Ordner fehlt.";
    case EISDIR:
      return "Dort liegt ein Ordner.";
    case ENOTDIR:
      return "Ein Teil des Pfades ist kein Ordner.";
    case EIO:
      return "Der Datenträger meldet einen Ein-/Ausgabefehler.";
    case ENAMETOOLONG:
      return "Der Name ist zu lang.";
    case ELOOP:
      return "Die Verknüpfungen führen im Kreis.";
    case EMFILE:
    case ENFILE:
      return "Zu viele offene Dateien.";
    case EFBIG:
      return "Die Datei ist zu groß.";
    case ETXTBSY:
    case EBUSY:
      return "Die Datei wird gerade benutzt.";
    case EXDEV:
      return "Die Datei liegt auf einem anderen Datenträger als ihr Ordner (eine Einbindung); dorthin kann nicht "
             "umbenannt werden.";
    case EEXIST:
      return "Dort liegt schon eine Datei.";
    case ENOTEMPTY:
      return "Der Ordner ist nicht leer.";
    case EMLINK:
      return "Zu viele Verweise auf die Datei oder den Ordner.";
    case EAGAIN:
    case EINTR:
      return "Der Vorgang wurde unterbrochen; bitte noch einmal versuchen.";
    case ENOMEM:
      return "Nicht genug Arbeitsspeicher.";
    case ENXIO:
    case ENODEV:
      return "Das Gerät ist nicht (mehr) da.";
    case ESTALE:
    case ETIMEDOUT:
    case ENOLINK:
    case ECOMM:
      return "Die Netzwerkverbindung zum Datenträger ist unterbrochen.";
    case EOVERFLOW:
      return "Die Datei ist für dieses System zu groß.";
    case EINVAL:
    case EOPNOTSUPP:
      return "Der Datenträger unterstützt diesen Vorgang nicht.";
    case EBADF:
    case EFAULT:
    case ESPIPE:
      return "Interner Fehler beim Zugriff auf die Datei.";
    default:
      return "Systemfehler " + std::to_string(err) + ".";
  }
}

}  // namespace kladdo

namespace kladdo {

Lines SplitEditorLines(std::string_view text) {
  Lines lines = SplitLines(text);
  // SplitLines drops this empty line: "a\n" gives "a" there, but "a" and "" here, so
  // JoinEditorLines gets "a\n" back.
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) lines.emplace_back();
  return lines;
}

std::string JoinEditorLines(const Lines& lines) {
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The LF goes before each line but the first, so none follows the last. No lines and one empty
    // line both give the empty text.
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace kladdo

namespace kladdo {

namespace {

// Calls line(content) for each line of the text and lineEnd() after each
// line end (CR LF, a lone CR or a lone LF). Searches with memchr: a big sheet
// is converted at memory speed.
template <typename Line, typename LineEnd>
void ForEachLine(std::string_view text, Line line, LineEnd lineEnd) {
  // Finds the next LF first, then looks for a lone CR in the content before it. "a\rb\r\nc" gives
  // "a" at the CR, "b" at the CR LF, then "c", which has no line end and so no lineEnd call.
  // lineEnd receives the position just after the line end.
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    // The CR of a CR LF is left out of the content, or the search below would take it for a lone
    // one. `lf > p` keeps lf[-1] from reading before the current start.
    const char* contentEnd = !lf ? end : (lf > p && lf[-1] == '\r') ? lf - 1 : lf;
    if (const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(contentEnd - p)))) {
      line(std::string_view(p, static_cast<std::size_t>(cr - p)));
      p = cr + 1;
      lineEnd(p);
      continue;
    }
    line(std::string_view(p, static_cast<std::size_t>(contentEnd - p)));
    if (!lf) break;
    p = lf + 1;
    lineEnd(p);
  }
}

}  // namespace

void AppendEditorText(std::string& out, std::string_view text, bool last) {
  // The position after a line end equals `end` just for one that closes the piece. There "a\r\n"
  // gives "a" when the piece is the last, but "a\n" when more text follows, since the LF still
  // separates two lines.
  const char* const end = text.data() + text.size();
  ForEachLine(
      text, [&out](std::string_view content) { out += content; },
      [&out, end, last](const char* next) {
        if (next < end || !last) out += '\n';  // the last line end adds no line
      });
}

void ForEachEditorPiece(std::string_view fileText, const std::function<bool(std::string_view)>& take) {
  constexpr std::size_t kPiece = 1 << 20;
  std::string piece;
  for (std::size_t at = 0; at < fileText.size();) {
    std::size_t end = std::min(fileText.size(), at + kPiece);
    // A cut between CR and LF would turn one line end into two, so the piece takes one byte more.
    // `piece` is reused, so `take` must not keep the view after it returns.
    if (end < fileText.size() && fileText[end - 1] == '\r' && fileText[end] == '\n') ++end;
    piece.clear();
    AppendEditorText(piece, fileText.substr(at, end - at), end == fileText.size());
    if (!take(piece)) return;
    at = end;
  }
}

bool IsEditorFormOf(std::string_view editorText, std::string_view fileText) {
  std::size_t at = 0;
  bool same = true;
  ForEachEditorPiece(fileText, [&](std::string_view piece) {
    // substr throws when `at` is past the end. That cannot happen: after a match `at` is at most
    // the editor text's size, and a mismatch stops the loop.
    same = editorText.substr(at, piece.size()) == piece;
    at += piece.size();
    return same;
  });
  // The size check catches editor text that goes on after the last piece: "a\n" is not the editor
  // form of "a\r\n", which is just "a".
  return same && at == editorText.size();
}

std::string FileTextToEditorText(std::string_view text) {
  std::string out;
  // The editor form is never longer than the file text, so this room is enough.
  out.reserve(text.size());
  AppendEditorText(out, text, true);
  return out;
}

std::string EditorTextToFileText(std::string_view text) {
  std::string out;
  // Each LF grows by one byte, so the extra sixteenth covers lines of 16 bytes on average, LF
  // included; shorter ones make the string grow. The 2 is for the closing CR LF.
  out.reserve(text.size() + text.size() / 16 + 2);
  ForEachLine(
      text, [&out](std::string_view content) { out += content; }, [&out](const char*) { out += "\r\n"; });
  // Editor text has no end after its last line, so "a\n" becomes "a\r\n\r\n" and reads back as
  // "a\n".
  if (!text.empty()) out += "\r\n";
  return out;
}

bool IsNormalFileText(std::string_view text) {
  // Every line end is CR LF, and the text ends with one.
  if (text.empty()) return true;
  if (text.size() < 2 || text[text.size() - 2] != '\r' || text.back() != '\n') return false;
  // Each LF follows a CR, and there are as many CRs as LFs: then each CR is
  // followed by an LF too.
  std::size_t lfs = 0;
  for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p)));
       ++p, ++lfs)
    if (p == text.data() || p[-1] != '\r') return false;
  // Catches a lone CR: in "a\rb\r\n" the one LF follows a CR, but there are two CRs.
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')) == lfs;
}

std::string NormalFileText(std::string text) {
  if (IsNormalFileText(text)) return text;
  return JoinLines(SplitLines(text));
}

}  // namespace kladdo
