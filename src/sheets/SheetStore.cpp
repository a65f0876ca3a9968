// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/SheetStore.h"

#include <algorithm>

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
  return (sheet >= 2 && sheet <= kSheetCount) ? static_cast<std::size_t>(sheet - 1) : 0;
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

void SheetStore::LoadAll() {
  for (int n = 1; n <= kSheetCount; ++n) {
    Lines lines;
    std::string error;
    if (LoadLines(SheetFilePath(n), lines, error))
      buffers_[Index(n)] = std::move(lines);
    else
      buffers_[Index(n)].clear();
  }
}

std::vector<SheetStore::SaveFailure> SheetStore::SaveAll(Lines editorLines) {
  buffers_[Index(current_)] = std::move(editorLines);
  std::array<std::string, kSheetCount> texts;
  std::vector<std::pair<std::string, std::string_view>> files;
  for (int n = 1; n <= kSheetCount; ++n) {
    texts[Index(n)] = JoinLines(buffers_[Index(n)]);
    files.emplace_back(SheetFilePath(n), texts[Index(n)]);
  }
  const std::vector<std::string> errors = WriteFilesAtomic(files);
  std::vector<SaveFailure> failures;
  for (int n = 1; n <= kSheetCount; ++n)
    if (!errors[Index(n)].empty()) failures.push_back({n, errors[Index(n)]});
  UpdateSheetHints();
  return failures;
}

void SheetStore::UpdateSheetHints() {
  for (auto& buffer : buffers_)
    if (IsBlank(buffer)) buffer.clear();
  for (int n = 1; n <= kSheetCount; ++n) {
    const Lines& b = buffers_[Index(n)];
    if (b.empty()) continue;
    const std::string_view first = TrimControl(b.front());
    if (!first.empty()) hints_[Index(n)] = std::string(first);
  }
}

}  // namespace kladdo
