// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <string>
#include <vector>

#include "sheets/DataFolder.h"
#include "sheets/LineFile.h"

namespace kladdo {

// The ten sheets in memory and on disk, and the hints of their buttons.
class SheetStore {
 public:
  static constexpr int kSheetCount = 10;

  struct SaveFailure {
    int sheet;
    std::string reason;
  };

  explicit SheetStore(DataFolder folder);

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

  const Lines& buffer(int sheet) const { return buffers_[Index(sheet)]; }
  void setBuffer(int sheet, Lines lines) { buffers_[Index(sheet)] = std::move(lines); }
  bool isEmpty(int sheet) const { return buffer(sheet).empty(); }

  // Stores the editor's lines as the current sheet, writes all ten files
  // and updates the hints. Returns the files that could not be written.
  std::vector<SaveFailure> SaveAll(Lines editorLines);

  // Empties blank buffers and takes non-blank first lines as hints.
  void UpdateSheetHints();

  const std::string& hint(int sheet) const { return hints_[Index(sheet)]; }

 private:
  static std::size_t Index(int sheet);  // sheets outside 1..10 count as sheet 1

  DataFolder folder_;
  int current_ = 1;
  std::array<Lines, kSheetCount> buffers_;
  std::array<std::string, kSheetCount> hints_;
};

// True when every byte is a blank or a control character (codes 0 to 32).
bool IsBlank(std::string_view text);
bool IsBlank(const Lines& lines);
// Removes bytes with codes 0 to 32 from both ends.
std::string_view TrimControl(std::string_view text);

}  // namespace kladdo
