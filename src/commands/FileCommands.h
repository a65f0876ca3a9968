// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files outside the sheets: "Datei öffnen", "Speichern als ...", the file
// named on the command line and the file a second start hands over.
#include <string>

#include "platform/Dialogs.h"
#include "sheets/LineFile.h"
#include "sheets/Result.h"

namespace kladdo {

class SheetSession;
class TextEditor;

class FileCommands {
 public:
  FileCommands(Dialogs& dialogs, SheetSession& session, TextEditor& editor);

  const std::string& saveAsPath() const { return saveAsPath_; }
  void setSaveAsPath(std::string path) { saveAsPath_ = std::move(path); }
  const std::string& commandLineFile() const { return commandLineFile_; }

  // Shows a file in sheet "a" at a start; save-as writes it back there too.
  void LoadCommandLineFile(const std::string& path);
  // A second start with a file: sheet "a", everything saved, as at a start.
  void OpenFromSecondStart(const std::string& path);
  // "Datei öffnen": the file replaces the text shown, which becomes a version.
  void OpenFile();
  // "Speichern als ...": the text to a file, and to the command line's file.
  void SaveAs();

 private:
  // A file whose folder takes no new file is written in place: a crash could
  // then cut it short, so its text is kept as a version first.
  Result KeepBeforeWritingInPlace(const std::string& path);
  // Writes the lines to a file, never in place without that version.
  Result WriteLines(const std::string& path, const Lines& lines);

  Dialogs& dialogs_;
  SheetSession& session_;
  TextEditor& editor_;
  std::string saveAsPath_;
  std::string commandLineFile_;
};

}  // namespace kladdo
