// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When two computers change the same sheet before a sync tool carries the
// change across, the tool keeps one text in the sheet file and puts the other
// into a conflict copy beside it. Kladdo turns such a copy into a version of
// its sheet ("Frühere Fassungen …") and only then removes it, so that the
// tool removes it on every computer.
#include <string>
#include <vector>

namespace kladdo {

class SheetHistory;

struct ConflictCopiesTaken {
  struct Taken {
    int sheet = 0;
    std::string copyName;  // the conflict copy's file name
    std::string keptAt;    // the version that holds its text now
  };
  std::vector<Taken> taken;  // copies whose text is a version now
  // Copies that could not be read or kept: they stay where they are.
  struct Failure {
    int sheet = 0;
    std::string copyName;
    std::string reason;  // German
  };
  std::vector<Failure> failures;
};

// Looks through the data folder `folder` for conflict copies of the sheet
// files and of the settings file `settingsName`. A sheet's copy becomes a
// version (a copy that holds what the sheet file holds, or nothing, simply
// goes); a copy of the settings file goes, since it holds only remembered
// values. Links and other odd files are left alone.
ConflictCopiesTaken TakeConflictCopies(const std::string& folder, const std::string& settingsName,
                                       SheetHistory& history);

}  // namespace kladdo
