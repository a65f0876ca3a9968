// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Frühere Fassungen …": the current sheet's earlier texts, one of them
// brought back into the editor.
#include <string>

#include "platform/Dialogs.h"

namespace kladdo {

class SheetSession;
class TextEditor;

class EarlierVersions {
 public:
  EarlierVersions(Dialogs& dialogs, SheetSession& session, TextEditor& editor);

  // Lists the versions with a preview; the chosen one replaces the text
  // shown, which becomes a version itself. The version at `selectedPath` is
  // selected at first when it is one of them, else the newest.
  void Choose(const std::string& selectedPath = {});

 private:
  Dialogs& dialogs_;
  SheetSession& session_;
  TextEditor& editor_;
};

}  // namespace kladdo
