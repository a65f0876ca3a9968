// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalFormat.h"

#include <algorithm>
#include <cstring>

#include "sheets/LineFile.h"
#include "sheets/TextHash.h"

namespace kladdo::journal {

namespace {

// Turns edits, and the text they start from, into checked binary records, and turns such bytes
// back into a text. The record encoders build a payload with Put and hand it to Record, which
// frames it; only the unsealed snapshot journal writes its frame by hand and gets its check sum
// from a later, separate call. Parse walks the records front to back, gathering the base and the
// edits until the bytes end or a record fails. Apply then replays those edits on the base text
// through a gap buffer, while TypedText joins the insertions without needing a base.
void Put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each byte goes through unsigned char first: where char is signed, one of 0x80 or more would
// otherwise set all the higher bits. The caller checks that enough bytes follow `at`.
std::uint64_t Get(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

// Type, length and check add 1 + 4 + 4 = 9 bytes to the payload. The hash is taken before the
// check is appended, so it covers type, length and payload.
std::string Record(char type, std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + 9);
  out += type;
  Put(out, payload.size(), 4);
  out += payload;
  Put(out, HashBytes(out) & 0xFFFFFFFFu, 4);
  return out;
}

// Moves text through a gap, so that edits close to each other cost little
// however long the text is.
class GapText {
 public:
  explicit GapText(std::string text) : buf_(std::move(text)), gapStart_(buf_.size()), gapEnd_(buf_.size()) {}
  std::uint64_t size() const { return buf_.size() - (gapEnd_ - gapStart_); }

  // Only the bytes between the old and the new place move: with the gap at 100, MoveGap(97)
  // carries three bytes across it. Source and target overlap when the gap is narrower than that,
  // hence memmove.
  void MoveGap(std::size_t pos) {
    if (pos < gapStart_) {
      const std::size_t n = gapStart_ - pos;
      std::memmove(&buf_[gapEnd_ - n], &buf_[pos], n);
      gapStart_ -= n;
      gapEnd_ -= n;
    } else if (pos > gapStart_) {
      const std::size_t n = pos - gapStart_;
      std::memmove(&buf_[gapStart_], &buf_[gapEnd_], n);
      gapStart_ += n;
      gapEnd_ += n;
    }
  }
  void Insert(std::size_t pos, std::string_view text) {
    MoveGap(pos);
    if (gapEnd_ - gapStart_ < text.size()) {
      // Grows by more than half the buffer, so that many small insertions seldom shift the rest:
      // one byte into a full buffer of 10000 adds 9096.
      const std::size_t grow = std::max(text.size(), buf_.size() / 2 + 4096);
      buf_.insert(gapEnd_, grow, '\0');
      gapEnd_ += grow;
    }
    std::memcpy(&buf_[gapStart_], text.data(), text.size());
    gapStart_ += text.size();
  }
  void Erase(std::size_t pos, std::size_t length) {
    MoveGap(pos);
    // No text is removed here: the bytes behind the gap just become part of it. The caller makes
    // sure that `length` bytes are there.
    gapEnd_ += length;
  }
  std::string Take() {
    buf_.erase(gapStart_, gapEnd_ - gapStart_);
    return std::move(buf_);
  }

 private:
  // Stays declared before the gap's ends, whose initialisers read buf_.size().
  std::string buf_;
  std::size_t gapStart_, gapEnd_;
};

}  // namespace

std::string EncodeMagic() { return std::string(kMagic); }

namespace {

// A base that refers to a text by its length and hash (and, for 'O', the file).
std::string ReferenceBase(char type, int sheet, std::uint64_t length, std::uint64_t hash, std::string_view path = {}) {
  std::string payload;
  Put(payload, static_cast<std::uint64_t>(sheet), 1);
  Put(payload, length, 8);
  Put(payload, hash, 8);
  payload += path;
  return Record(type, payload);
}

}  // namespace

std::string EncodeFileBase(int sheet, std::uint64_t length, std::uint64_t hash) {
  return ReferenceBase('B', sheet, length, hash);
}

std::string EncodeSheetFileBase(int sheet, std::uint64_t fileSize, std::uint64_t fileHash) {
  return ReferenceBase('F', sheet, fileSize, fileHash);
}

std::string EncodeOpenedFileBase(int sheet, std::uint64_t fileSize, std::uint64_t fileHash, std::string_view path) {
  return ReferenceBase('O', sheet, fileSize, fileHash, path);
}

std::string EncodeSnapshotBase(int sheet, std::string_view text) {
  std::string payload;
  payload.reserve(text.size() + 1);
  Put(payload, static_cast<std::uint64_t>(sheet), 1);
  payload += text;
  return Record('S', payload);
}

std::string UnsealedSnapshotJournal(int sheet, std::string_view text) {
  // With room for the record of the sheet file that follows the base.
  std::string out = BigBuffer(kMagic.size() + 5 + 1 + text.size() + 4 + 32);
  out += kMagic;
  out += 'S';
  Put(out, text.size() + 1, 4);
  Put(out, static_cast<std::uint64_t>(sheet), 1);
  out += text;
  return out;
}

void SealSnapshotJournal(std::string& journal) {
  // The view is hashed before Put appends, since appending may move the buffer it points into.
  const std::string_view record = std::string_view(journal).substr(kMagic.size());
  Put(journal, HashBytes(record) & 0xFFFFFFFFu, 4);
}

std::string EncodeEdit(const Edit& edit) {
  std::string payload;
  Put(payload, edit.position, 8);
  if (edit.insert) {
    payload += edit.text;
    return Record('I', payload);
  }
  Put(payload, edit.length, 8);
  return Record('D', payload);
}

std::string EncodeSheetFileAtStart(bool exists, std::uint64_t fileSize, std::uint64_t fileHash) {
  std::string payload;
  Put(payload, exists ? 1 : 0, 1);
  Put(payload, fileSize, 8);
  Put(payload, fileHash, 8);
  return Record('W', payload);
}

Parsed Parse(std::string_view bytes) {
  Parsed p;
  if (bytes.substr(0, kMagic.size()) != kMagic) return p;
  std::size_t at = kMagic.size();
  bool first = true;
  bool afterBase = false;
  while (at < bytes.size()) {
    if (bytes.size() - at < 9) {
      p.torn = true;
      break;
    }
    const char type = bytes[at];
    const std::uint64_t length = Get(bytes, at + 1, 4);
    // The subtraction cannot wrap, as at least 9 bytes remain: with 20 left, a payload of up to 11
    // fits.
    if (length > bytes.size() - at - 9) {
      p.torn = true;
      break;
    }
    const std::string_view whole = bytes.substr(at, 5 + length);
    if ((HashBytes(whole) & 0xFFFFFFFFu) != Get(bytes, at + 5 + length, 4)) {
      p.torn = true;
      break;
    }
    const std::string_view payload = whole.substr(5);
    at += 9 + length;
    if (first) {
      first = false;
      if ((type == 'B' || type == 'F') && payload.size() == 17) {
        p.sheet = static_cast<int>(Get(payload, 0, 1));
        p.baseLength = Get(payload, 1, 8);
        p.baseHash = Get(payload, 9, 8);
        p.baseIsFileBytes = type == 'F';
      } else if (type == 'O' && payload.size() > 17 && payload[17] == '/') {
        p.sheet = static_cast<int>(Get(payload, 0, 1));
        p.baseLength = Get(payload, 1, 8);
        p.baseHash = Get(payload, 9, 8);
        p.baseIsFileBytes = true;
        p.baseFile.assign(payload.substr(17));
      } else if (type == 'S' && payload.size() >= 1) {
        p.sheet = static_cast<int>(Get(payload, 0, 1));
        p.snapshot = true;
        p.snapshotText.assign(payload.substr(1));
      } else {
        return p;
      }
      // Leaves `valid` false although other fields are filled by now, so callers look at `valid`
      // first.
      if (p.sheet < 1 || p.sheet > 10) return p;
      p.valid = true;
      afterBase = true;
      continue;
    }
    // Accepted only as the second record; anywhere later a 'W' counts as an unknown kind and ends
    // the journal.
    if (afterBase && type == 'W' && payload.size() == 17) {
      afterBase = false;
      p.knowsSheetFile = true;
      p.sheetFileExisted = Get(payload, 0, 1) != 0;
      p.sheetFileSize = Get(payload, 1, 8);
      p.sheetFileHash = Get(payload, 9, 8);
      continue;
    }
    afterBase = false;
    if (type == 'I' && payload.size() >= 8) {
      p.edits.push_back({true, Get(payload, 0, 8), 0, std::string(payload.substr(8))});
    } else if (type == 'D' && payload.size() == 16) {
      p.edits.push_back({false, Get(payload, 0, 8), Get(payload, 8, 8), {}});
    } else {
      p.torn = true;  // a record of a kind this version does not know
      break;
    }
  }
  return p;
}

bool Apply(std::string& text, const std::vector<Edit>& edits) {
  GapText gap(std::move(text));
  for (const Edit& e : edits) {
    const std::uint64_t size = gap.size();
    if (e.position > size) return false;
    if (e.insert) {
      gap.Insert(static_cast<std::size_t>(e.position), e.text);
    } else {
      // The position was checked above, so the subtraction cannot wrap: in 10 bytes, a deletion of
      // 3 at position 8 is refused because only 2 follow.
      if (e.length > size - e.position) return false;
      gap.Erase(static_cast<std::size_t>(e.position), static_cast<std::size_t>(e.length));
    }
  }
  text = gap.Take();
  return true;
}

std::string TypedText(const std::vector<Edit>& edits) {
  std::string out;
  for (const Edit& e : edits) {
    if (!e.insert || e.text.empty()) continue;
    // A line break is added only where the text so far lacks one: "ab", "c\n" and "d" give
    // "ab\nc\nd".
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += e.text;
  }
  return out;
}

}  // namespace kladdo::journal
