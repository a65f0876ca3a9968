// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line lists and the text-file format every file of the program shares:
// CR LF after every line when writing; CR LF, lone CR and lone LF end a line
// when reading. Text stays bytes: nothing is converted.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheets/Result.h"

namespace kladdo {

using Lines = std::vector<std::string>;

// Splits file text into lines. A line end at the very end adds no empty line;
// the empty text gives no lines.
Lines SplitLines(std::string_view text);

// Every line followed by CR LF; no lines give the empty text.
std::string JoinLines(const Lines& lines);

// The system's reason for a failed file operation, in German.
std::string SystemError(int err);

// The most text one file may hold: the editor counts positions in 31 bits.
constexpr std::uint64_t kMaxTextBytes = std::uint64_t{3} << 29;  // 1.5 GiB

// What Kladdo reads of one file at most now: kMaxTextBytes, or a third of
// the memory the system has free when that is less.
std::uint64_t ReadLimit();
// Test hook: a limit of its own (0: the real one again).
void SetReadLimitForTesting(std::uint64_t bytes);

// Reads a whole file into `data`. Only a file or a pipe is read; a file
// larger than ReadLimit() is refused before it is read, and a pipe whose
// writer goes quiet for a second without ending is given up.
Result ReadFileBytes(const std::string& path, std::string& data);
// True when the file (not a link) holds exactly these bytes; compared 1 MB
// at a time, so a big file is never read whole beside them.
bool FileHolds(const std::string& path, std::string_view bytes);

// An empty string with room for `capacity` bytes, in memory the kernel may
// back with 2 MB pages: a big copy made while the user types costs its page
// faults far more than its bytes.
std::string BigBuffer(std::size_t capacity);

// Reads a file and splits it into lines.
Result LoadLines(const std::string& path, Lines& lines);

// Writes `data` as a new file renamed over the old one, then syncs the folder,
// so a crash or a full disk leaves either the old file or the new one.
// A link is followed: its target is replaced, the link stays; a link that is
// not the user's own is not (see OwnLinks.h). A new file is the user's alone
// (0600); a file replaced keeps its mode.
Result WriteFileAtomic(const std::string& path, std::string_view data);

Result SaveLines(const std::string& path, const Lines& lines);

// A copy of notes (a version, a backup, a recovery copy), written as above:
// the file is the user's alone (0600), whatever mode an older file of that
// name had, so a copy is never more open than the sheet it copies.
Result WritePrivateCopy(const std::string& path, std::string_view data);

// Several files at once, each as above; nothing is replaced before all are written.
// One result per file.
std::vector<Result> WriteFilesAtomic(const std::vector<std::pair<std::string, std::string_view>>& files);

// Syncs a folder so that renames inside it survive a power cut.
void SyncFolder(const std::string& folder);

// Test hook: when set and returning true for a path, the next write to that
// path fails half-way, as a full disk would.
void SetWriteFaultForTesting(std::function<bool(const std::string& path)> fault);

}  // namespace kladdo

namespace kladdo {

// The lines as an editor shows them: a line end at the very end starts one
// more, empty line; the empty text has no lines.
Lines SplitEditorLines(std::string_view text);
// The inverse: lines joined by LF, no line end after the last.
std::string JoinEditorLines(const Lines& lines);

}  // namespace kladdo

namespace kladdo {

// File text to editor text in one pass: every line end becomes LF and the
// line end after the last line goes (same as JoinEditorLines(SplitLines(t))).
std::string FileTextToEditorText(std::string_view fileText);
// The same for a text given in pieces: `out` gets the piece; `last` tells
// whether it ends the text. A piece must not end between CR and LF.
void AppendEditorText(std::string& out, std::string_view piece, bool last);
// File text as editor text a piece of about a megabyte at a time, so that a
// big text is not held twice on the way; `take` returns false to stop.
void ForEachEditorPiece(std::string_view fileText, const std::function<bool(std::string_view)>& take);
// Whether `editorText` is the editor form of `fileText`, without a copy of
// either.
bool IsEditorFormOf(std::string_view editorText, std::string_view fileText);

// Editor text to file text: every line end becomes CR LF and, unless the
// text is empty, one more follows (same as JoinLines(SplitEditorLines(t))).
std::string EditorTextToFileText(std::string_view editorText);

// File text as Kladdo writes it (same as JoinLines(SplitLines(t))); a text
// that is already so is taken over without a copy.
std::string NormalFileText(std::string fileText);
bool IsNormalFileText(std::string_view fileText);

}  // namespace kladdo
