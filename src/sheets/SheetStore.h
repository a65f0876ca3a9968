// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sheets/DataFolder.h"
#include "sheets/LineFile.h"
#include "sheets/Result.h"

namespace kladdo {

// The ten sheets in memory and on disk, and the hints of their buttons.
class SheetStore {
 public:
  static constexpr int kSheetCount = 10;

  struct SaveFailure {
    int sheet;
    std::string reason;
  };
  // Another program changed a sheet file while Kladdo changed the same sheet:
  // Kladdo's text was written, the other text kept as a version.
  struct Conflict {
    int sheet;
    std::string keptAt;
  };
  struct SaveResult {
    std::vector<SaveFailure> failures;
    std::vector<int> adopted;  // the file's new text was taken; nothing written
    std::vector<Conflict> conflicts;
    std::vector<int> onDisk;  // sheets whose file now holds their buffer
  };
  // Keeps a text that is about to be replaced (file form); returns where, or
  // an error text.
  using Kept = KeptVersion;
  using KeepVersion = std::function<Kept(int sheet, std::string_view fileBytes)>;

  // What Kladdo last read or wrote for a sheet file.
  struct FileState {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t bytesHash = 0;  // of the file's bytes
    std::uint64_t textHash = 0;   // of its lines written back with CR LF
  };

  explicit SheetStore(DataFolder folder);

  // Where replaced texts go; without it they are not kept.
  void setKeepVersion(KeepVersion keep) { keepVersion_ = std::move(keep); }
  // A folder of this computer's own (not synced) that holds a copy of each
  // sheet file as Kladdo last saw it when it closed. A sync tool that
  // replaces a sheet while Kladdo is closed leaves Kladdo's text there; the
  // next LoadAll keeps it as a version before it takes the new one.
  void setLastSeenFolder(std::string folder) { lastSeenFolder_ = std::move(folder); }
  // Brings those copies up to date (at close): sheets whose file changed
  // since are copied, the others cost a look at a file name.
  void RememberLastSeen();

  static std::string Letter(int sheet);    // "a".."i", "k"
  static std::string FileName(int sheet);  // "01".."10"
  static std::string DesignedHint(int sheet);
  // The button caption: the letter, with "→" on the current sheet's button.
  static std::string Caption(int sheet, int currentSheet);

  const DataFolder& folder() const { return folder_; }
  std::string SheetFilePath(int sheet) const;

  // Loads every sheet file; a sheet whose file fails stays empty.
  void LoadAll();

  int current() const { return current_; }
  void setCurrent(int sheet) { current_ = sheet; }

  // A sheet's text is kept as the bytes its file gets: one piece of memory,
  // written as it is. Its lines are made when asked for.
  const Lines& buffer(int sheet) const;
  const std::string& bufferFileText(int sheet) const { return buffers_[Index(sheet)]; }
  void setBuffer(int sheet, Lines lines);
  void setBufferFileText(int sheet, std::string fileText);  // in the form NormalFileText gives
  bool isEmpty(int sheet) const { return buffers_[Index(sheet)].empty(); }
  // True when the sheet file holds exactly the buffer's text.
  bool BufferOnDisk(int sheet) const;
  const FileState& fileState(int sheet) const { return known_[Index(sheet)]; }

  // Stores the editor's lines as the current sheet and writes every sheet
  // file whose text changes (a file with the same lines and other line ends
  // stays untouched), then updates the hints. A file that another program
  // changed since Kladdo last read or wrote it is never overwritten unseen:
  // when Kladdo's sheet is unchanged the file's text is taken (Kladdo's own
  // kept as a version first), otherwise the file's text is kept as a version
  // before Kladdo's is written.
  SaveResult SaveAll(Lines editorLines);
  // The same with the editor's text (lines joined by LF).
  SaveResult SaveAllEditorText(std::string_view editorText);

  // Looks for sheet files that another program changed and takes their text
  // where Kladdo's sheet did not change, keeping Kladdo's text as a version
  // first. `editorLines` gives the current
  // sheet's text as the editor holds it; it is asked only when needed.
  // Returns the sheets taken.
  std::vector<int> TakeForeignChanges(const std::function<Lines()>& editorLines);

  // Empties blank buffers and takes non-blank first lines as hints.
  void UpdateSheetHints();

  const std::string& hint(int sheet) const { return hints_[Index(sheet)]; }

 private:
  static std::size_t Index(int sheet);  // a sheet outside 1..10 stops the program

  std::uint64_t BufferHash(int sheet) const;
  void Adopt(int sheet, const FileState& state, std::string bytes);
  // Keeps Kladdo's text of a sheet as a version before another program's
  // text is taken; "" or why that cannot be done.
  Result KeepBeforeTaking(int sheet, std::string_view kladdoText);
  SaveResult SaveBuffers();

  // "07-<hash of the bytes>.txt" in the last-seen folder.
  std::string LastSeenPath(int sheet, std::uint64_t bytesHash) const;
  // The last-seen text, when it is not what the sheet file holds now.
  std::optional<std::string> LastSeenIfReplaced(int sheet, std::uint64_t fileHash) const;
  // Last-seen copies that could not be kept as versions: not removed yet.
  std::array<bool, kSheetCount> lastSeenHeld_{};

  DataFolder folder_;
  std::string lastSeenFolder_;
  int current_ = 1;
  std::array<std::string, kSheetCount> buffers_;
  mutable std::array<std::optional<Lines>, kSheetCount> lines_;
  mutable std::array<std::optional<std::uint64_t>, kSheetCount> bufferHashes_;
  std::array<FileState, kSheetCount> known_;
  // The file (by its bytes' hash) whose text was kept as a version just
  // before this save; the save keeps it no second time.
  std::array<std::optional<std::uint64_t>, kSheetCount> keptBeforeSave_;
  std::array<std::string, kSheetCount> hints_;
  KeepVersion keepVersion_;
};

// The state of a file as it is now; `bytes` is filled when it must be read
// (when it differs from `known`, or always when `known` is null). Returns
// false with an error text when the file exists but cannot be read.
Result ProbeSheetFile(const std::string& path, const SheetStore::FileState* known, SheetStore::FileState& state,
                      std::optional<std::string>& bytes);

// True when every byte is a blank or a control character (codes 0 to 32).
bool IsBlank(std::string_view text);
bool IsBlank(const Lines& lines);
// Removes bytes with codes 0 to 32 from both ends.
std::string_view TrimControl(std::string_view text);

}  // namespace kladdo
