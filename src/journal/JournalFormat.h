// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file format of the edit journal. A journal starts with a magic text and
// a base record, then one record per edit:
//   record = type (1 byte) | payload length (4 bytes, little-endian) |
//            payload | check (4 bytes: the low half of the hash of all before)
//   'B' base: the saved sheet file = sheet (1 byte) | text length (8) | text hash (8)
//   'F' base: the saved sheet file = sheet (1 byte) | file size (8) | hash of the file's bytes (8)
//   'S' base: the text itself = sheet (1 byte) | text
//   'W' right after the base, the sheet file when the journal began =
//       exists (1) | file size (8) | hash of the file's bytes (8)
//   'I' insert = position (8) | bytes
//   'D' delete = position (8) | length (8)
// Positions and lengths count bytes of the editor's text (lines joined by LF).
// A record cut short by a crash, or damaged, ends the journal there.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kladdo::journal {

inline constexpr std::string_view kMagic = "KLADDO-JOURNAL-1\n";

struct Edit {
  bool insert = true;
  std::uint64_t position = 0;
  std::uint64_t length = 0;  // of a deletion
  std::string text;          // of an insertion
};

std::string EncodeMagic();
std::string EncodeFileBase(int sheet, std::uint64_t length, std::uint64_t hash);
// Refers to the sheet file by what is known of it already, so that no text
// needs to be read or hashed when typing starts.
std::string EncodeSheetFileBase(int sheet, std::uint64_t fileSize, std::uint64_t fileHash);
// The same for another file whose text the sheet shows (one opened into it):
// its absolute path as it is, bytes that need not be UTF-8.
std::string EncodeOpenedFileBase(int sheet, std::uint64_t fileSize, std::uint64_t fileHash, std::string_view path);
std::string EncodeSnapshotBase(int sheet, std::string_view text);
// The same, after the magic, as one buffer, so that a big text is copied
// once: the unsealed journal lacks the record's check sum, which a thread of
// its own can add. Sealed it equals EncodeMagic() + EncodeSnapshotBase().
std::string UnsealedSnapshotJournal(int sheet, std::string_view text);
void SealSnapshotJournal(std::string& journal);
std::string EncodeEdit(const Edit& edit);
// What the sheet file was when the journal began: a recovery must not put
// the journal's text in place of a file that changed since.
std::string EncodeSheetFileAtStart(bool exists, std::uint64_t fileSize, std::uint64_t fileHash);

struct Parsed {
  bool valid = false;  // the magic and a base were read
  int sheet = 0;
  bool snapshot = false;
  std::string snapshotText;
  std::uint64_t baseLength = 0;
  std::uint64_t baseHash = 0;
  bool baseIsFileBytes = false;  // length and hash are of the file, not of the editor's text
  std::string baseFile;          // that file, when it is not the sheet's own
  // The sheet file when the journal began, when the journal says.
  bool knowsSheetFile = false;
  bool sheetFileExisted = false;
  std::uint64_t sheetFileSize = 0;
  std::uint64_t sheetFileHash = 0;
  std::vector<Edit> edits;
  bool torn = false;  // the end held a record cut short or damaged
};

Parsed Parse(std::string_view bytes);

// Applies the edits in order. Returns false, leaving `text` unspecified, when
// one of them does not fit the text.
bool Apply(std::string& text, const std::vector<Edit>& edits);

// The text a journal's edits typed, when they cannot be applied: every
// insertion in order, each on its own line.
std::string TypedText(const std::vector<Edit>& edits);

}  // namespace kladdo::journal
