// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One Scintilla document per sheet while Kladdo runs. The undo and redo
// history lives in the document, so a sheet that is left and shown again
// undoes its own last edits, as if it had never been left.
//
// Memory stays bounded: the documents of the sheets not shown hold at most
// `bound` bytes together (their texts plus what their histories hold). Beyond
// it, the sheet left longest ago loses its document, and with it its undo
// history, first (a sheet that alone holds more goes before any other); its
// text is safe in the sheet store. A sheet left with no history at all keeps
// no document.
#include <cstddef>
#include <cstdint>
#include <map>

class QsciScintillaBase;

namespace kladdo {

class KeptDocuments {
 public:
  static constexpr std::size_t kDefaultBound = 256u * 1024 * 1024;
  // What one change costs in Scintilla's history beside its bytes.
  static constexpr std::size_t kStepCost = 64;

  explicit KeptDocuments(QsciScintillaBase& editor);
  ~KeptDocuments();
  KeptDocuments(const KeptDocuments&) = delete;
  KeptDocuments& operator=(const KeptDocuments&) = delete;

  // Makes a new, empty document the editor's, set up for plain UTF-8 text
  // with LF line ends. The caller holds a reference to it.
  static long ShowNew(QsciScintillaBase& editor);
  // Makes `key`'s document the editor's. True when it is a new, empty one.
  bool Show(int key);
  // The key shown, or -1 before the first Show().
  int shown() const { return shown_; }

  // `bytes` went into or out of the shown document with its history on.
  void Changed(std::size_t bytes);
  // The shown document's history starts anew.
  void HistoryEmptied();

  void SetBound(std::size_t bytes);
  std::size_t bound() const { return bound_; }
  // Whether `key` has a document while another one is shown (for tests).
  bool Holds(int key) const { return documents_.count(key) != 0; }
  // What the documents not shown hold now, by the estimate the bound uses.
  std::size_t KeptBytes() const;

 private:
  struct Kept {
    long pointer = 0;
    std::size_t textBytes = 0;
    std::size_t historyBytes = 0;
    std::uint64_t leftAt = 0;
  };
  void Release(int key);
  void Trim();

  QsciScintillaBase& editor_;
  std::map<int, Kept> documents_;
  int shown_ = -1;
  std::uint64_t switches_ = 0;
  std::size_t bound_ = kDefaultBound;
};

}  // namespace kladdo
