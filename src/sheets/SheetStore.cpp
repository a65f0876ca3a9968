// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/SheetStore.h"

#include <algorithm>
#include <filesystem>

#include <cerrno>

#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sheets/FileStamp.h"
#include "sheets/TextHash.h"

namespace kladdo {

namespace {
bool IsControl(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsControl); }

bool IsBlank(const Lines& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return IsBlank(l); });
}

std::string_view TrimControl(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsControl(text[b])) ++b;
  while (e > b && IsControl(text[e - 1])) --e;
  return text.substr(b, e - b);
}

SheetStore::SheetStore(DataFolder folder) : folder_(std::move(folder)) {
  for (int n = 1; n <= kSheetCount; ++n) hints_[Index(n)] = DesignedHint(n);
}

std::size_t SheetStore::Index(int sheet) {
  // A number outside 1..10 is a fault in the program, not a sheet: stop
  // before it reads or writes another sheet's text (the journal keeps
  // what was typed).
  if (sheet < 1 || sheet > kSheetCount) {
    std::fprintf(stderr, "kladdo: Datenblatt %d gibt es nicht\n", sheet);
    std::abort();
  }
  return static_cast<std::size_t>(sheet - 1);
}

std::string SheetStore::Letter(int sheet) {
  static const char* const kLetters[kSheetCount] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "k"};
  return kLetters[Index(sheet)];
}

std::string SheetStore::FileName(int sheet) {
  const int n = static_cast<int>(Index(sheet)) + 1;
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

std::string SheetStore::DesignedHint(int sheet) { return "Zeige Formular " + Letter(sheet); }

std::string SheetStore::Caption(int sheet, int currentSheet) {
  return Index(sheet) == Index(currentSheet) ? Letter(sheet) + "→" : Letter(sheet);
}

std::string SheetStore::SheetFilePath(int sheet) const { return folder_.SheetFilePath(FileName(sheet)); }

namespace {

// The file's size, times and inode, without reading it; false for no file.
bool StatSheetFile(const std::string& path, SheetStore::FileState& state) {
  state = SheetStore::FileState{};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    state.bytesHash = state.textHash = HashBytes({});
    return false;
  }
  state.exists = true;
  state.size = static_cast<std::uint64_t>(st.st_size);
  state.mtimeNs = Nanoseconds(st.st_mtim);
  state.ctimeNs = Nanoseconds(st.st_ctim);
  state.inode = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

}  // namespace

Result ProbeSheetFile(const std::string& path, const SheetStore::FileState* known, SheetStore::FileState& state,
                      std::optional<std::string>& bytes) {
  bytes.reset();
  if (!StatSheetFile(path, state)) return {};
  if (known && known->exists && known->size == state.size && known->mtimeNs == state.mtimeNs &&
      known->ctimeNs == state.ctimeNs && known->inode == state.inode) {
    state.bytesHash = known->bytesHash;
    state.textHash = known->textHash;
    return {};
  }
  std::string data;
  if (Result read = ReadFileBytes(path, data); !read.ok()) return read;
  state.bytesHash = HashBytes(data);
  // Files Kladdo wrote are in its own form already: no second pass.
  state.textHash = IsNormalFileText(data) ? state.bytesHash : HashAsFileText(data);
  bytes = std::move(data);
  return {};
}

const Lines& SheetStore::buffer(int sheet) const {
  auto& lines = lines_[Index(sheet)];
  if (!lines) lines = SplitLines(buffers_[Index(sheet)]);
  return *lines;
}

void SheetStore::setBuffer(int sheet, Lines lines) {
  buffers_[Index(sheet)] = JoinLines(lines);
  lines_[Index(sheet)] = std::move(lines);
  bufferHashes_[Index(sheet)].reset();
}

void SheetStore::setBufferFileText(int sheet, std::string fileText) {
  // Swapped, not moved: a short (empty) string moved in would keep the old
  // text's memory, and "the old text goes first" would keep a big sheet twice.
  buffers_[Index(sheet)].swap(fileText);
  lines_[Index(sheet)].reset();
  bufferHashes_[Index(sheet)].reset();
}

std::uint64_t SheetStore::BufferHash(int sheet) const {
  auto& cached = bufferHashes_[Index(sheet)];
  if (!cached) cached = HashBytes(buffers_[Index(sheet)]);
  return *cached;
}

bool SheetStore::BufferOnDisk(int sheet) const {
  const FileState& k = known_[Index(sheet)];
  return k.exists && BufferHash(sheet) == k.bytesHash;
}

std::string SheetStore::LastSeenPath(int sheet, std::uint64_t bytesHash) const {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(bytesHash));
  return lastSeenFolder_ + "/" + FileName(sheet) + "-" + hash + ".txt";
}

namespace {
// The copies of one sheet in the last-seen folder (normally one).
std::vector<std::string> LastSeenCopies(const std::string& folder, const std::string& fileName) {
  std::vector<std::string> found;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() == 23 && name.compare(0, 3, fileName + "-") == 0 && name.compare(19, 4, ".txt") == 0)
        found.push_back(folder + "/" + name);
    }
    ::closedir(d);
  }
  return found;
}
}  // namespace

std::optional<std::string> SheetStore::LastSeenIfReplaced(int sheet, std::uint64_t fileHash) const {
  if (lastSeenFolder_.empty()) return std::nullopt;
  struct stat st {};
  if (::lstat(LastSeenPath(sheet, fileHash).c_str(), &st) == 0) return std::nullopt;  // the same text
  for (const std::string& copy : LastSeenCopies(lastSeenFolder_, FileName(sheet))) {
    std::string bytes;
    if (::lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ReadFileBytes(copy, bytes).ok() &&
        !IsBlank(bytes))
      return bytes;
  }
  return std::nullopt;
}

void SheetStore::RememberLastSeen() {
  if (lastSeenFolder_.empty() || !MakePrivateFolder(lastSeenFolder_)) return;
  for (int n = 1; n <= kSheetCount; ++n) {
    const FileState& known = known_[Index(n)];
    // An old copy not yet kept as a version waits for the next start as it is.
    if (!known.exists || lastSeenHeld_[Index(n)]) continue;
    const std::string path = LastSeenPath(n, known.bytesHash);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) continue;  // up to date
    std::string bytes;
    if (BufferHash(n) == known.bytesHash) {
      if (!WritePrivateCopy(path, buffers_[Index(n)]).ok()) continue;  // kept next time
    } else if (!ReadFileBytes(SheetFilePath(n), bytes).ok() || HashBytes(bytes) != known.bytesHash ||
               !WritePrivateCopy(path, bytes).ok()) {
      continue;
    }
    for (const std::string& old : LastSeenCopies(lastSeenFolder_, FileName(n)))
      if (old != path) ::unlink(old.c_str());
  }
}

void SheetStore::LoadAll() {
  for (int n = 1; n <= kSheetCount; ++n) {
    FileState state;
    std::optional<std::string> bytes;
    if (ProbeSheetFile(SheetFilePath(n), nullptr, state, bytes).ok() && bytes) {
      // Replaced while Kladdo was closed (a sync tool): the text it last
      // saw goes into the history first.
      // When that fails, the copy stays where it is until a later start keeps it.
      if (const auto seen = LastSeenIfReplaced(n, state.bytesHash); seen && keepVersion_)
        lastSeenHeld_[Index(n)] = !keepVersion_(n, *seen).ok();
      Adopt(n, state, std::move(*bytes));
    } else {
      // Missing or unreadable: an empty sheet. An unreadable file is not
      // known, so it is never taken for Kladdo's own.
      setBuffer(n, {});
      known_[Index(n)] = FileState{};
      known_[Index(n)].bytesHash = known_[Index(n)].textHash = HashBytes({});
    }
  }
}

Result SheetStore::KeepBeforeTaking(int sheet, std::string_view kladdoText) {
  if (!keepVersion_ || IsBlank(kladdoText)) return {};
  const Kept kept = keepVersion_(sheet, kladdoText);
  if (kept.ok()) return {};
  return Result::Failed("Ein anderes Programm hat die Datei geändert; ihr neuer Text wurde nicht übernommen, weil "
                        "der bisherige nicht gesichert werden konnte: " + kept.reason());
}

void SheetStore::Adopt(int sheet, const FileState& state, std::string bytes) {
  setBufferFileText(sheet, NormalFileText(std::move(bytes)));
  known_[Index(sheet)] = state;
}

SheetStore::SaveResult SheetStore::SaveAll(Lines editorLines) {
  setBuffer(current_, std::move(editorLines));
  return SaveBuffers();
}

SheetStore::SaveResult SheetStore::SaveAllEditorText(std::string_view editorText) {
  const std::size_t i = Index(current_);
  // Unchanged (compared piece by piece): no second copy of a big sheet.
  if (!editorText.empty() && IsEditorFormOf(editorText, buffers_[i])) return SaveBuffers();
  // The text is replaced. When the file still holds the old text byte for
  // byte, that text is kept as a version now, from memory; the save then
  // does not read the file again for it, so a big sheet is never held
  // three times (the editor's, the new text, the old one read back).
  if (keepVersion_ && !IsBlank(buffers_[i]) && known_[i].exists && known_[i].bytesHash == BufferHash(current_)) {
    FileState now;
    std::optional<std::string> unused;
    if (ProbeSheetFile(SheetFilePath(current_), &known_[i], now, unused).ok() && now.exists &&
        now.bytesHash == known_[i].bytesHash && keepVersion_(current_, buffers_[i]).ok())
      keptBeforeSave_[i] = now.bytesHash;
  }
  // The old text goes first.
  setBufferFileText(current_, {});
  setBufferFileText(current_, EditorTextToFileText(editorText));
  return SaveBuffers();
}

SheetStore::SaveResult SheetStore::SaveBuffers() {
  SaveResult result;
  std::array<FileState, kSheetCount> probed;
  std::vector<std::pair<std::string, std::string_view>> files;
  std::vector<int> written;
  for (int n = 1; n <= kSheetCount; ++n) {
    const std::size_t i = Index(n);
    FileState& now = probed[i];
    std::optional<std::string> bytes;
    if (Result checked = ProbeSheetFile(SheetFilePath(n), &known_[i], now, bytes); !checked.ok()) {
      // Unreadable now: writing over it could destroy another program's text.
      result.failures.push_back({n, checked.reason()});
      continue;
    }
    const FileState& was = known_[i];
    const std::uint64_t ours = BufferHash(n);
    const bool fileChanged = now.exists && now.bytesHash != was.bytesHash;
    const bool bufferChanged = ours != was.textHash;
    if (fileChanged && !bufferChanged && now.textHash != was.textHash) {
      if (const Result kept = KeepBeforeTaking(n, buffers_[i]); !kept.ok()) {
        result.failures.push_back({n, kept.reason()});
        continue;
      }
      Adopt(n, now, std::move(*bytes));
      result.adopted.push_back(n);
      continue;
    }
    if (now.exists && (ours == now.bytesHash || ours == now.textHash)) {
      // The file holds this text already, perhaps with other line ends:
      // nothing to write, so its bytes and its inode stay as they are.
      known_[i] = now;
      result.onDisk.push_back(n);
      continue;
    }
    // Kept already, from memory, just before (SaveAllEditorText).
    const bool keptAlready = keptBeforeSave_[i] && *keptBeforeSave_[i] == now.bytesHash;
    if (now.exists && keepVersion_ && now.textHash != ours && !keptAlready) {
      // A text is about to be replaced: keep it, unless it is blank.
      if (!bytes) {
        if (Result read = ReadFileBytes(SheetFilePath(n), bytes.emplace()); !read.ok()) {
          result.failures.push_back({n, read.reason()});
          continue;
        }
      }
      const bool foreign = fileChanged && now.textHash != was.textHash;
      if (!IsBlank(*bytes)) {
        const Kept kept = keepVersion_(n, *bytes);
        if (foreign && !kept.ok()) {
          // The other program's text would exist nowhere else.
          result.failures.push_back({n, "Die Datei wurde von einem anderen Programm geändert, und deren Text "
                                        "konnte nicht gesichert werden: " + kept.reason()});
          continue;
        }
        if (foreign) result.conflicts.push_back({n, kept.path});
      }
    }
    files.emplace_back(SheetFilePath(n), buffers_[i]);
    written.push_back(n);
  }
  keptBeforeSave_ = {};
  const std::vector<Result> errors = WriteFilesAtomic(files);
  for (std::size_t k = 0; k < written.size(); ++k) {
    const int n = written[k];
    const std::size_t i = Index(n);
    if (!errors[k].ok()) {
      result.failures.push_back({n, errors[k].reason()});
      continue;
    }
    FileState state;
    // What was written is known without reading it back (a big sheet was
    // read whole again here, a third copy of it at the close). A file just
    // written that cannot be looked at is read at the next save.
    if (StatSheetFile(SheetFilePath(n), state)) {
      state.bytesHash = state.textHash = BufferHash(n);
    }
    known_[i] = state;
    result.onDisk.push_back(n);
  }
  std::sort(result.failures.begin(), result.failures.end(),
            [](const SaveFailure& a, const SaveFailure& b) { return a.sheet < b.sheet; });
  std::sort(result.onDisk.begin(), result.onDisk.end());
  UpdateSheetHints();
  return result;
}

std::vector<int> SheetStore::TakeForeignChanges(const std::function<Lines()>& editorLines) {
  std::vector<int> taken;
  for (int n = 1; n <= kSheetCount; ++n) {
    const std::size_t i = Index(n);
    FileState now;
    std::optional<std::string> bytes;
    // An unreadable file is left as it is; the next save tells why.
    if (!ProbeSheetFile(SheetFilePath(n), &known_[i], now, bytes).ok() || !now.exists) continue;
    const FileState& was = known_[i];
    if (now.bytesHash == was.bytesHash) {
      known_[i] = now;  // touched, not changed
      continue;
    }
    if (now.textHash == was.textHash) continue;  // only line ends differ: the next save writes CR LF
    std::optional<Lines> shown;
    if (n == current_) shown = editorLines();
    const std::uint64_t ours = shown ? HashFileText(*shown) : BufferHash(n);
    if (ours != was.textHash) continue;  // both changed: the next save keeps both
    // Kladdo's text goes into the history before the other one replaces it.
    const std::string kladdoText = shown && BufferHash(n) != ours ? JoinLines(*shown) : buffers_[i];
    if (!KeepBeforeTaking(n, kladdoText).ok()) continue;  // the next save tells why
    Adopt(n, now, std::move(*bytes));
    taken.push_back(n);
  }
  if (!taken.empty()) UpdateSheetHints();
  return taken;
}

void SheetStore::UpdateSheetHints() {
  for (int n = 1; n <= kSheetCount; ++n)
    if (!buffers_[Index(n)].empty() && IsBlank(buffers_[Index(n)])) setBufferFileText(n, {});
  for (int n = 1; n <= kSheetCount; ++n) {
    const std::string_view b = buffers_[Index(n)];
    if (b.empty()) continue;
    std::string_view first = TrimControl(b.substr(0, b.find_first_of("\r\n")));
    if (first.empty()) continue;
    // A hint is a glance: a first line of megabytes would cost the tool tip
    // many times its size in memory at every save.
    constexpr std::size_t kMaxHintBytes = 256;
    if (first.size() <= kMaxHintBytes) {
      hints_[Index(n)] = std::string(first);
      continue;
    }
    std::size_t cut = kMaxHintBytes;
    while (cut > 0 && (static_cast<unsigned char>(first[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    hints_[Index(n)] = std::string(first.substr(0, cut)) + "\u2026";
  }
}

}  // namespace kladdo
