// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a start does with the data folder before the user types: the sheets
// read, the user told where they live when that is not the usual place, and
// the text a crash left unsaved offered back.
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Environment.h"

namespace kladdo {

class SheetSession;
class TextEditor;

class StartSequence {
 public:
  StartSequence(const Environment& env, Dialogs& dialogs, SheetSession& session, TextEditor& editor);

  // Before the window is shown: writes a crash cut short are cleaned up,
  // sheets beside the program on a read-only medium taken over, all sheets
  // read and sheet "a" shown.
  void LoadSheets();
  // After the first paint: tells where the sheets are when Kladdo cannot
  // use the folder beside it, or when newer sheets wait elsewhere.
  void TellAboutFallbackFolder();
  // Asks, text by text, whether what a crash left unsaved comes back.
  void OfferRecovery();

 private:
  std::string PortableFolder() const;

  const Environment& env_;
  Dialogs& dialogs_;
  SheetSession& session_;
  TextEditor& editor_;
  std::vector<int> takenOver_;  // sheets copied at start from a folder that cannot be written
};

}  // namespace kladdo
