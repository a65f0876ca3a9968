// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/RecoveryOffers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include "history/SheetHistory.h"
#include "journal/JournalFormat.h"
#include "sheets/LineFile.h"
#include "sheets/RecoveryFiles.h"
#include "sheets/SheetStore.h"
#include "sheets/TextHash.h"

namespace kladdo {

namespace {

constexpr const char* kPrefix = "wiederherstellung-";
// Versions looked through for a journal's base when the sheet file changed.
constexpr std::size_t kHistorySearch = 200;

std::string TwoDigits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

std::string SavedText(const SheetStore& store, int sheet) {
  std::string bytes;
  if (!ReadFileBytes(store.SheetFilePath(sheet), bytes).ok()) return {};
  return FileTextToEditorText(bytes);
}

// Whether a file's bytes are the journal's base; its text is then `base`.
bool FitsBase(const journal::Parsed& p, const std::string& bytes, std::string& base) {
  if (p.baseIsFileBytes) {
    if (bytes.size() != p.baseLength || HashBytes(bytes) != p.baseHash) return false;
    base = FileTextToEditorText(bytes);
    return true;
  }
  base = FileTextToEditorText(bytes);
  return base.size() == p.baseLength && HashBytes(base) == p.baseHash;
}

bool FindBase(const journal::Parsed& p, const SheetStore& store, const SheetHistory* history, std::string& base) {
  std::string bytes;
  if (!p.baseFile.empty() && ReadFileBytes(p.baseFile, bytes).ok() && FitsBase(p, bytes, base)) return true;
  if (ReadFileBytes(store.SheetFilePath(p.sheet), bytes).ok() && FitsBase(p, bytes, base)) return true;
  if (!history) return false;
  std::size_t looked = 0;
  for (const HistoryVersion& v : history->List(p.sheet)) {
    if (++looked > kHistorySearch) break;
    if (v.size < p.baseLength || !ReadFileBytes(v.path, bytes).ok()) continue;
    if (FitsBase(p, bytes, base)) return true;
  }
  return false;
}

// Whether the sheet file is no longer what it was when the journal began.
bool SheetFileChangedSince(const journal::Parsed& p, const SheetStore& store) {
  if (!p.knowsSheetFile) return false;
  std::string bytes;
  const bool exists = ReadFileBytes(store.SheetFilePath(p.sheet), bytes).ok();
  if (!exists || !p.sheetFileExisted) return exists != p.sheetFileExisted && !IsBlank(bytes);
  return bytes.size() != p.sheetFileSize || HashBytes(bytes) != p.sheetFileHash;
}

}  // namespace

std::string JournalPath(const std::string& folder, int sheet, const std::string& runId) {
  return folder + "/" + kPrefix + TwoDigits(sheet) + "-" + runId + ".journal";
}

std::vector<RecoveryOffer> CollectRecoveryOffers(const std::string& folder, const std::string& ownRunId,
                                                 const SheetStore& store, const SheetHistory* history) {
  std::vector<RecoveryOffer> offers;
  const QDir dir(QString::fromStdString(folder));
  static const QRegularExpression name(QStringLiteral("^wiederherstellung-(\\d\\d)-(.+)\\.(journal|txt)$"));
  for (const QFileInfo& info : dir.entryInfoList({QString::fromLatin1(kPrefix) + QStringLiteral("*")}, QDir::Files,
                                                 QDir::Time | QDir::Reversed)) {
    const auto m = name.match(info.fileName());
    if (!m.hasMatch() || m.captured(2).toStdString() == ownRunId) continue;
    // Another computer's journal, brought by a sync tool: never offered, replayed or removed here.
    if (!RunOfThisComputer(m.captured(2).toStdString(), ownRunId)) continue;
    const int sheet = m.captured(1).toInt();
    if (sheet < 1 || sheet > SheetStore::kSheetCount) continue;
    const std::string path = info.absoluteFilePath().toStdString();
    std::string bytes;
    if (!ReadFileBytes(path, bytes).ok()) continue;  // offered again once it can be read
    RecoveryOffer offer;
    offer.sheet = sheet;
    offer.run = m.captured(2).toStdString();
    offer.files.push_back(path);
    offer.when = info.lastModified();
    bool holdsText = !bytes.empty();
    if (holdsText && m.captured(3) == QLatin1String("journal")) {
      journal::Parsed p = journal::Parse(bytes);
      std::string base;
      if (!p.valid || p.sheet != sheet) {
        holdsText = false;  // nothing readable: not even a base
      } else if (p.snapshot || FindBase(p, store, history, base)) {
        std::string text = p.snapshot ? std::move(p.snapshotText) : std::move(base);
        if (journal::Apply(text, p.edits)) {
          if (SheetFileChangedSince(p, store) && text != SavedText(store, sheet)) {
            // Another program wrote the sheet after the journal began: its
            // text stays, what was typed goes below it.
            offer.text = journal::TypedText(p.edits);
            offer.wholeText = std::move(text);
            offer.asItStands = true;
            holdsText = !IsBlank(offer.text);
          } else {
            offer.text = std::move(text);
          }
        } else {
          offer.text = journal::TypedText(p.edits);
          offer.asItStands = true;
        }
      } else {
        offer.text = journal::TypedText(p.edits);
        offer.asItStands = true;
        holdsText = !IsBlank(offer.text);
      }
    } else if (holdsText) {
      offer.text = FileTextToEditorText(bytes);
    }
    if (!holdsText || offer.text == SavedText(store, sheet)) {
      QFile::remove(QString::fromStdString(path));
      continue;
    }
    // A run's recovery copy and journal of one sheet: the newer one tells.
    const auto same = std::find_if(offers.begin(), offers.end(), [&offer](const RecoveryOffer& o) {
      return o.sheet == offer.sheet && o.run == offer.run;
    });
    if (same != offers.end()) {
      offer.files.insert(offer.files.end(), same->files.begin(), same->files.end());
      *same = std::move(offer);
      continue;
    }
    offers.push_back(std::move(offer));
  }
  return offers;
}

int RemoveInterruptedWrites(const std::string& folder) {
  // The history folder is cleaned when it is next read: listing its
  // thousands of versions would slow every start.
  int removed = 0;
  static const QRegularExpression temp(QStringLiteral("^\\.(.+)\\.neu-[A-Za-z0-9]{6}$"));
  const QDir dir(QString::fromStdString(folder));
  for (const QString& entry : dir.entryList({QStringLiteral(".*.neu-*")}, QDir::Files | QDir::Hidden)) {
    const auto m = temp.match(entry);
    if (!m.hasMatch()) continue;
    const std::string finalPath = folder + "/" + m.captured(1).toStdString();
    struct stat st {};
    // Without its final file the temporary one may hold the only copy.
    if (::stat(finalPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink((folder + "/" + entry.toStdString()).c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace kladdo
