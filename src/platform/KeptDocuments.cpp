// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeptDocuments.h"

#include <Qsci/qsciscintillabase.h>

#include "platform/EditorMarkers.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;

KeptDocuments::KeptDocuments(QsciScintillaBase& editor) : editor_(editor) {}

KeptDocuments::~KeptDocuments() {
  // The editor holds its own reference to the document it shows.
  for (const auto& [key, kept] : documents_) Sci(editor_, S::SCI_RELEASEDOCUMENT, 0UL, kept.pointer);
}

long KeptDocuments::ShowNew(QsciScintillaBase& editor) {
  // A note pad has no syntax colours: a document without style bytes needs
  // half the memory and half the copying for a big sheet.
  const long pointer = Sci(editor, S::SCI_CREATEDOCUMENT, 0UL, static_cast<long>(S::SC_DOCUMENTOPTION_STYLES_NONE));
  Sci(editor, S::SCI_SETDOCPOINTER, 0UL, pointer);
  // Code page and line ends belong to the document, not to the view.
  Sci(editor, S::SCI_SETCODEPAGE, static_cast<unsigned long>(S::SC_CP_UTF8));
  Sci(editor, S::SCI_SETEOLMODE, static_cast<unsigned long>(S::SC_EOL_LF));
  return pointer;
}

bool KeptDocuments::Show(int key) {
  if (key == shown_) return false;
  if (shown_ < 0) {
    // The editor's first document becomes the first sheet's.
    const long pointer = Sci(editor_, S::SCI_GETDOCPOINTER);
    Sci(editor_, S::SCI_ADDREFDOCUMENT, 0UL, pointer);
    documents_[key] = Kept{pointer, 0, 0, 0};
    shown_ = key;
    return Sci(editor_, S::SCI_CANUNDO) == 0 && Sci(editor_, S::SCI_CANREDO) == 0;
  }
  Kept& left = documents_[shown_];
  left.textBytes = static_cast<std::size_t>(Sci(editor_, S::SCI_GETLENGTH));
  left.leftAt = ++switches_;
  const bool leftHistory = Sci(editor_, S::SCI_CANUNDO) != 0 || Sci(editor_, S::SCI_CANREDO) != 0;
  const int leftKey = shown_;

  const auto found = documents_.find(key);
  const bool created = found == documents_.end();
  if (created) {
    documents_[key] = Kept{ShowNew(editor_), 0, 0, 0};
  } else {
    Sci(editor_, S::SCI_SETDOCPOINTER, 0UL, found->second.pointer);
  }
  shown_ = key;
  // Nothing to undo: the sheet store holds the text, a document would only
  // hold it twice.
  if (!leftHistory) Release(leftKey);
  Trim();
  return created;
}

void KeptDocuments::Changed(std::size_t bytes) {
  if (const auto found = documents_.find(shown_); found != documents_.end())
    found->second.historyBytes += bytes + kStepCost;
}

void KeptDocuments::HistoryEmptied() {
  if (const auto found = documents_.find(shown_); found != documents_.end()) found->second.historyBytes = 0;
}

void KeptDocuments::SetBound(std::size_t bytes) {
  bound_ = bytes;
  Trim();
}

std::size_t KeptDocuments::KeptBytes() const {
  std::size_t bytes = 0;
  for (const auto& [key, kept] : documents_)
    if (key != shown_) bytes += kept.textBytes + kept.historyBytes;
  return bytes;
}

void KeptDocuments::Release(int key) {
  const auto found = documents_.find(key);
  if (found == documents_.end() || key == shown_) return;
  Sci(editor_, S::SCI_RELEASEDOCUMENT, 0UL, found->second.pointer);
  documents_.erase(found);
}

void KeptDocuments::Trim() {
  // A document that alone holds more than the bound would push out every
  // other one before itself: it goes first.
  for (auto it = documents_.begin(); it != documents_.end();) {
    const auto [key, kept] = *it++;
    if (key != shown_ && kept.textBytes + kept.historyBytes > bound_) Release(key);
  }
  while (KeptBytes() > bound_) {
    int oldest = -1;
    std::uint64_t oldestLeft = UINT64_MAX;
    for (const auto& [key, kept] : documents_)
      if (key != shown_ && kept.leftAt < oldestLeft) {
        oldest = key;
        oldestLeft = kept.leftAt;
      }
    if (oldest < 0) return;
    Release(oldest);
  }
}

}  // namespace kladdo
