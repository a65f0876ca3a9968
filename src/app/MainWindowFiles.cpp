// SPDX-License-Identifier: GPL-3.0-or-later
// Remembered values, open, save-as and the file named on the command line.
#include <QFileInfo>
#include <QScreen>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

#include "app/MainWindow.h"
#include "journal/RecoveryOffers.h"
#include "platform/JournalRecorder.h"
#include "platform/TextEditor.h"
#include "settings/WindowPlace.h"
#include "sheets/Computer.h"
#include "sheets/FreeSheet.h"
#include "sheets/TextHash.h"

namespace kladdo {

// --- remembered values ------------------------------------------------------------

void MainWindow::RestoreRememberedValues() {
  // A negative value means "not stored". The place is this computer's own
  // (a synced folder may come from a computer with a larger screen) and is
  // moved and cut until the window with its frame is wholly on a screen.
  const StoredPlace stored = ReadStoredPlace(settings_, ownSettings_, ThisComputer());
  QRect place(stored.left >= 0 ? stored.left : x(), stored.top >= 0 ? stored.top : y(),
              stored.width >= 0 ? stored.width : width(), stored.height >= 0 ? stored.height : height());
  if (stored.top >= 0 || stored.left >= 0 || stored.height >= 0 || stored.width >= 0) {
    place = PlaceOnScreen(place, frameGeometry().size() - size(), ScreenAreas());
    move(place.topLeft());
    resize(place.size());
  }
  // The stored editor width is not applied: the editor fills the window's
  // client area, and a wider one would hang over its edge until the next resize.
  LayOutChildren();
  if (const int size = settings_.ReadIntSetting(kKeyFontSize); size >= 0) SynEdit1->SetFontSize(size);
  saveAsPath_ = settings_.ReadSetting(kKeySaveAs);
}

std::vector<QRect> MainWindow::ScreenAreas() const {
  if (env_.screenAreas) return env_.screenAreas();
  if (env_.screenArea) return {env_.screenArea()};
  return {};
}

void MainWindow::StoreRememberedValues() {
  // Before the first paint nothing was read yet: storing would wipe it.
  if (firstPaint_) return;
  settings_.WriteIntSetting(kKeyFontSize, SynEdit1->FontSize());
  WriteStoredPlace(settings_, ownSettings_, StoredPlace{y(), x(), height(), width(), SynEdit1->width()});
  settings_.WriteSetting(kKeySaveAs, saveAsPath_);
  NamePlaceComputer(settings_, ThisComputer());
}

void MainWindow::B_78Click() {
  const QSize screen = env_.screenSize();
  move(x(), 25);
  move(25, y());
  resize(width(), screen.height() * 7 / 8);
  resize(screen.width() * 7 / 8, height());
}

// --- command-line file, open, save-as ----------------------------------------------

void MainWindow::LoadCommandLineFile() {
  if (env_.arguments.empty()) return;
  commandLineFile_ = env_.arguments.front();
  // The path's bytes as they are: a name that is not UTF-8 counts too.
  struct stat st {};
  if (::stat(commandLineFile_.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    commandLineFile_.clear();
    return;
  }
  std::string data, error;
  if (!ReadFileBytes(commandLineFile_, data, error)) {
    dialogs_->Message(error, Dialogs::Style::Error);
    // A file that could not be read is never written over by save-as.
    commandLineFile_.clear();
    return;
  }
  // Sheet "a" is replaced at the next save: keep its text where
  // "Versehentlich überschriebene Datei wieder zeigen" finds it. When it is
  // the file's text already (a second start with the same file), the backup
  // keeps what it holds.
  const Lines sheetA = SynEdit1->GetLines();
  if (!IsBlank(sheetA) && sheetA != SplitLines(data) && !KeepBackupOrSay(sheetA, "Die Datei \"" + commandLineFile_ +
                                                                        "\" wurde deshalb nicht geladen; Datenblatt "
                                                                        "\"a\" bleibt, wie es ist.")) {
    commandLineFile_.clear();
    return;
  }
  ShowOpenedFile(commandLineFile_, data);
}

void MainWindow::ShowOpenedFile(const std::string& path, const std::string& bytes) {
  // In pieces: a big file is not held a third time on the way in.
  SynEdit1->SetFileText(bytes);
  // Until it is saved, the journal refers to the file the text came from.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return;
  const int sheet = store_.current();
  journal_->Follow(JournalPath(store_.folder().folder(), sheet, runId_), sheet, false,
                   EditJournal::SheetFile{bytes.size(), HashBytes(bytes), absolute.string()}, SheetFileNow(sheet));
}

void MainWindow::MI_einlesenClick() {
  if (SynEdit1->LineCount() >= 1) dialogs_->Message("Datei wird überschrieben, falls kein Abbruch.");
  const auto path = dialogs_->OpenFileName(saveAsPath_);
  if (!path) return;
  std::string data, error;
  if (!ReadFileBytes(*path, data, error)) {
    dialogs_->Message(error, Dialogs::Style::Error);
    return;
  }
  // The text shown now is replaced: keep it as a version of the sheet, or
  // replace nothing.
  if (const Lines shown = SynEdit1->GetLines(); !IsBlank(shown) && !KeepVersion(store_.current(), shown)) {
    dialogs_->Message("Der jetzige Text konnte nicht als frühere Fassung gesichert werden; die Datei \"" + *path +
                          "\" wurde deshalb nicht geladen.",
                      Dialogs::Style::Error);
    return;
  }
  ShowOpenedFile(*path, data);
  saveAsPath_ = *path;
}

// A file whose folder takes no new file is written in place: a crash could
// then cut it short, so its text is kept as a version first.
void MainWindow::KeepBeforeWritingInPlace(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/'));
  if (FolderIsWritable(folder.empty() ? "/" : folder)) return;
  std::string bytes, error;
  if (ReadFileBytes(path, bytes, error)) history_.Keep(store_.current(), bytes);
}

void MainWindow::B_SasClick() {
  const auto path = dialogs_->SaveFileName(saveAsPath_);
  if (!path) return;
  const Lines lines = SynEdit1->GetLines();
  KeepBeforeWritingInPlace(*path);
  if (const std::string error = SaveLines(*path, lines); !error.empty()) {
    dialogs_->Message(error, Dialogs::Style::Error);
    return;
  }
  dialogs_->Message("Gespeichert auf \"" + *path + "\"");
  saveAsPath_ = *path;
  SaveAllSheets();
  if (commandLineFile_.empty()) return;
  KeepBeforeWritingInPlace(commandLineFile_);
  if (SaveLines(commandLineFile_, lines).empty())
    dialogs_->Message("Auch gespeichert auf \"" + commandLineFile_ + "\"");
  else
    dialogs_->Message("Konnte die Datei nicht auf \"" + commandLineFile_ + "\" speichern!");
}

}  // namespace kladdo
