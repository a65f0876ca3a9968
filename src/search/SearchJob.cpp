// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchJob.h"

namespace kladdo {

// Packs the sheets' texts end to end; sheet() cuts one out between its start and the next. Texts
// of 5, 0 and 3 bytes give the starts 0, 5, 5 and then 8.
void SearchJob::TakeSheets(const std::array<std::string_view, SheetStore::kSheetCount>& texts) {
  std::size_t total = 0;
  for (const std::string_view text : texts) total += text.size();
  sheetTexts_ = BigBuffer(total);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    sheetStarts_[i] = sheetTexts_.size();
    sheetTexts_.append(texts[i]);
  }
  sheetStarts_.back() = sheetTexts_.size();
}

std::string_view SearchJob::sheet(int number) const {
  const auto i = static_cast<std::size_t>(number - 1);
  // Sheet number 0 wraps to a huge index, so one comparison rejects both ends.
  if (i >= static_cast<std::size_t>(SheetStore::kSheetCount)) return {};
  return std::string_view(sheetTexts_).substr(sheetStarts_[i], sheetStarts_[i + 1] - sheetStarts_[i]);
}

}  // namespace kladdo
