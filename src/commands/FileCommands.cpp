// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/FileCommands.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/TextEditor.h"
#include "session/SheetSession.h"
#include "sheets/DataFolder.h"
#include "sheets/FreeSheet.h"

namespace kladdo {

FileCommands::FileCommands(Dialogs& dialogs, SheetSession& session, TextEditor& editor)
    : dialogs_(dialogs), session_(session), editor_(editor) {}

void FileCommands::LoadCommandLineFile(const std::string& path) {
  commandLineFile_ = path;
  // The path's bytes as they are: a name that is not UTF-8 counts too.
  struct stat st {};
  if (::stat(commandLineFile_.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    commandLineFile_.clear();
    return;
  }
  std::string data;
  if (const Result read = ReadFileBytes(commandLineFile_, data); !read.ok()) {
    dialogs_.Message(read.reason(), Dialogs::Style::Error);
    // A file that could not be read is never written over by save-as.
    commandLineFile_.clear();
    return;
  }
  // Sheet "a" is replaced at the next save: keep its text where
  // "Versehentlich überschriebene Datei wieder zeigen" finds it. When it is
  // the file's text already (a second start with the same file), the backup
  // keeps what it holds.
  const Lines sheetA = editor_.GetLines();
  if (!IsBlank(sheetA) && sheetA != SplitLines(data) &&
      !session_.KeepBackupOrSay(sheetA, "Die Datei \"" + commandLineFile_ +
                                            "\" wurde deshalb nicht geladen; Datenblatt \"a\" bleibt, wie es ist.")) {
    commandLineFile_.clear();
    return;
  }
  session_.ShowFileText(commandLineFile_, data);
}

void FileCommands::OpenFromSecondStart(const std::string& path) {
  session_.SwitchTo(1);
  LoadCommandLineFile(path);
}

void FileCommands::OpenFile() {
  if (editor_.LineCount() >= 1) dialogs_.Message("Datei wird überschrieben, falls kein Abbruch.");
  const auto path = dialogs_.OpenFileName(saveAsPath_);
  if (!path) return;
  std::string data;
  if (const Result read = ReadFileBytes(*path, data); !read.ok()) {
    dialogs_.Message(read.reason(), Dialogs::Style::Error);
    return;
  }
  // The text shown now is replaced: keep it as a version of the sheet, or
  // replace nothing.
  const Lines shown = editor_.GetLines();
  if (const Result kept = IsBlank(shown) ? Result() : session_.KeepVersion(session_.current(), shown); !kept.ok()) {
    dialogs_.Message("Der jetzige Text konnte nicht als frühere Fassung gesichert werden; die Datei \"" + *path +
                         "\" wurde deshalb nicht geladen.\n\n" + kept.reason(),
                     Dialogs::Style::Error);
    return;
  }
  session_.ShowFileText(*path, data);
  saveAsPath_ = *path;
}

Result FileCommands::KeepBeforeWritingInPlace(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/'));
  if (FolderIsWritable(folder.empty() ? "/" : folder)) return {};
  std::string bytes;
  // A file that is not there has no text to keep; one that cannot be read
  // is not written over, since its text could not be kept.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  if (Result read = ReadFileBytes(path, bytes); !read.ok()) return read;
  return session_.history().Keep(session_.current(), bytes).result;
}

Result FileCommands::WriteLines(const std::string& path, const Lines& lines) {
  if (const Result kept = KeepBeforeWritingInPlace(path); !kept.ok())
    return Result::Failed("Der bisherige Text der Datei konnte nicht als frühere Fassung gesichert werden; sie "
                          "wurde deshalb nicht überschrieben. " + kept.reason());
  return SaveLines(path, lines);
}

void FileCommands::SaveAs() {
  const auto path = dialogs_.SaveFileName(saveAsPath_);
  if (!path) return;
  const Lines lines = editor_.GetLines();
  if (const Result written = WriteLines(*path, lines); !written.ok()) {
    dialogs_.Message(written.reason(), Dialogs::Style::Error);
    return;
  }
  dialogs_.Message("Gespeichert auf \"" + *path + "\"");
  saveAsPath_ = *path;
  session_.SaveAllSheets();
  if (commandLineFile_.empty()) return;
  if (const Result written = WriteLines(commandLineFile_, lines); written.ok())
    dialogs_.Message("Auch gespeichert auf \"" + commandLineFile_ + "\"");
  else
    dialogs_.Message("Konnte die Datei nicht auf \"" + commandLineFile_ + "\" speichern!\n\n" + written.reason());
}

}  // namespace kladdo
