// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run that ended without saving left behind, turned into texts to
// offer back: its edit journals, replayed onto the saved sheets, and full
// recovery copies (written when a save failed).
#include <QDateTime>

#include <string>
#include <vector>

namespace kladdo {

class SheetHistory;
class SheetStore;

// "wiederherstellung-NN-<run>.journal" in the data folder.
std::string JournalPath(const std::string& folder, int sheet, const std::string& runId);

struct RecoveryOffer {
  int sheet = 0;
  std::string run;
  std::string text;                // as the editor holds it (lines joined by LF)
  std::vector<std::string> files;  // to remove once the text is dealt with
  QDateTime when;                  // the last change
  // The journal did not fit the sheet as saved (another program changed
  // it): the text is only what the journal typed, not a whole sheet.
  bool asItStands = false;
  // Then, where the journal could be replayed, the whole text it held, to
  // keep as a version.
  std::string wholeText;
};

// Left-overs of other runs, oldest first. Left-overs that hold nothing new
// (empty, or the same text as the saved sheet) are removed here, unasked.
std::vector<RecoveryOffer> CollectRecoveryOffers(const std::string& folder, const std::string& ownRunId,
                                                 const SheetStore& store, const SheetHistory* history);

// Removes the temporary files of writes that a crash cut short, where the
// file they were to replace is there (in the data folder; the history
// cleans its own folder when it reads it). Returns how many went.
int RemoveInterruptedWrites(const std::string& folder);

}  // namespace kladdo
