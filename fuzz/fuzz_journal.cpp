// SPDX-License-Identifier: GPL-3.0-or-later
// The edit journal's reader and replay: any bytes, however damaged, give a
// journal or none, never a crash; what parses applies or is refused; and a
// journal written back from what was read (the sheet file's record at its
// start included) reads the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "journal/JournalFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kladdo::journal::Parsed p = kladdo::journal::Parse(bytes);
  if (!p.valid) return 0;
  FUZZ_CHECK(p.sheet >= 1 && p.sheet <= 10);

  std::string again = kladdo::journal::EncodeMagic();
  again += p.snapshot ? kladdo::journal::EncodeSnapshotBase(p.sheet, p.snapshotText)
                      : kladdo::journal::EncodeFileBase(p.sheet, p.baseLength, p.baseHash);
  if (p.knowsSheetFile)
    again += kladdo::journal::EncodeSheetFileAtStart(p.sheetFileExisted, p.sheetFileSize, p.sheetFileHash);
  for (const auto& e : p.edits) again += kladdo::journal::EncodeEdit(e);
  const kladdo::journal::Parsed q = kladdo::journal::Parse(again);
  FUZZ_CHECK(q.valid && !q.torn && q.edits.size() == p.edits.size() && q.snapshotText == p.snapshotText);
  FUZZ_CHECK(q.knowsSheetFile == p.knowsSheetFile && q.sheetFileExisted == p.sheetFileExisted &&
             q.sheetFileSize == p.sheetFileSize && q.sheetFileHash == p.sheetFileHash);

  // Replays a bounded text: edits that do not fit are refused, not applied.
  std::string text = p.snapshot ? p.snapshotText : std::string("Grundtext\nzweite Zeile");
  std::uint64_t length = text.size();
  bool fits = true;
  for (const auto& e : p.edits) {
    if (e.position > length || (!e.insert && e.length > length - e.position)) {
      fits = false;
      break;
    }
    length = e.insert ? length + e.text.size() : length - e.length;
  }
  const bool applied = kladdo::journal::Apply(text, p.edits);
  FUZZ_CHECK(applied == fits);
  if (applied) FUZZ_CHECK(text.size() == length);
  (void)kladdo::journal::TypedText(p.edits);
  return 0;
}
