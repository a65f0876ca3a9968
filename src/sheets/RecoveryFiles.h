// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typing not yet saved, kept beside the sheets so that it survives a crash or
// a power cut. Each run writes files of its own; files of a run that ended
// without saving are left-overs to offer back.
#include <string>
#include <vector>

#include "sheets/DataFolder.h"
#include "sheets/LineFile.h"

namespace kladdo {

class RecoveryFiles {
 public:
  struct LeftOver {
    std::string path;
    int sheet;
  };

  RecoveryFiles(DataFolder folder, std::string runId);

  // Keeps a sheet's unsaved lines; returns the error text or "".
  Result Write(int sheet, const Lines& lines);
  // Removes this run's files (after a save of all sheets worked).
  void RemoveOwn();
  // Files of other runs, oldest first.
  std::vector<LeftOver> FindLeftOvers() const;

  std::string PathFor(int sheet) const;
  const std::string& folder() const { return folder_.folder(); }

 private:
  std::vector<std::string> Matching(bool own) const;

  DataFolder folder_;
  std::string runId_;
};

// A name part that no other run uses: the start time, the process and the
// computer ("20261216-164510123-4242@laptop-1a2b3c").
std::string NewRunId();
// Whether the run `run` was one of this computer's, the one `ownRunId` runs on.
bool RunOfThisComputer(const std::string& run, const std::string& ownRunId);

}  // namespace kladdo
