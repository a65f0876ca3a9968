// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ten sheets while Kladdo runs: which one the editor shows, saving all of
// them, the journal of unsaved typing, the history of earlier texts, and the
// data folder's changes by other programs and sync tools. The window shows
// what this reports through its signals; nothing here knows the window.
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "history/SheetHistory.h"
#include "journal/EditJournal.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "sheets/RecoveryFiles.h"
#include "sheets/SheetStore.h"

class QFileSystemWatcher;
class QTimer;

namespace kladdo {

class FileSyncer;
class JournalRecorder;
class TextEditor;

class SheetSession : public QObject {
  Q_OBJECT
 public:
  SheetSession(const Environment& env, Dialogs& dialogs, TextEditor& editor, QObject* parent = nullptr);
  ~SheetSession() override;

  SheetStore& store() { return store_; }
  const SheetStore& store() const { return store_; }
  SheetHistory& history() { return history_; }
  const SheetHistory& history() const { return history_; }
  const JournalRecorder& journal() const { return *journal_; }
  const std::string& runId() const { return runId_; }
  // This computer's own folder for this data folder, in the user's state
  // folder: spare recovery copies, the last-seen sheets, the window's place.
  const std::string& stateFolder() const { return stateFolder_; }
  int current() const { return store_.current(); }

  // Called before every save and when the data folder changes: keeps the
  // lock of the data folder held.
  void SetLockKeeper(std::function<void()> keeper) { lockKeeper_ = std::move(keeper); }
  // From here on, changes by other programs are taken: not while the start
  // sequence still reads the files.
  void Begin();

  // Puts a sheet's text into the editor; its edits go to its journal.
  void ShowSheet(int sheet);
  // The sheet buttons and keys: everything saved, then the sheet shown.
  void SwitchTo(int sheet);
  // Shows a file's text in the current sheet; until it is saved, the
  // journal refers to that file.
  void ShowFileText(const std::string& path, const std::string& bytes);

  // Stores the editor into the current sheet and writes all ten sheet files.
  // Returns false when a file could not be written (the user has been told).
  bool SaveAllSheets();
  // The same without telling: closing asks its own question.
  std::vector<SheetStore::SaveFailure> SaveQuietly();
  // Closing the window: everything saved; when that fails, the user decides
  // whether to close anyway. False: the window stays open.
  bool SaveBeforeClosing();
  // Logout, shutdown or a signal: saved as at closing, without a question.
  void SaveForShutdown();

  // Keeps text in the history only.
  Result KeepVersion(int sheet, const Lines& lines);
  // Keeps text that a command replaces: in the history as a version of the
  // sheet, and in the backup file. Tells the user and returns false when
  // the backup cannot be written; `notDone` tells what the command
  // therefore did not do.
  [[nodiscard]] bool KeepBackupOrSay(const Lines& lines, const std::string& notDone, int sheet = 0);
  // Writes what the journal holds now.
  void FlushJournal();
  // A journal of a sheet whose text is safe on disk, or that is not wanted.
  void RemoveJournal(int sheet);

  void UpdateSheetHints();
  // The data folder is watched again (files replaced by a rename drop out).
  void WatchDataFolder();
  // A sync tool's conflict copies of sheets become versions; the user is told.
  void TakeConflictCopies();

 signals:
  // Before the sheets are saved: what floats over the editor goes.
  void aboutToSave();
  // Another sheet is the current one.
  void currentChanged(int sheet);
  // The sheets' hints (first lines) may have changed.
  void hintsChanged();

 private:
  // The editor's name for a screen reader: "Datenblatt c".
  void NameEditor(int sheet);
  std::optional<EditJournal::SheetFile> SavedSheetFile(int sheet) const;
  EditJournal::SheetFileState SheetFileNow(int sheet) const;
  void TellJournalFailure(const QString& reason);
  void ReportSaveFailures(const std::vector<SheetStore::SaveFailure>& failures);
  void TellAboutConflicts(const std::vector<SheetStore::Conflict>& conflicts);
  void FolderChanged();
  void CheckForeignChanges();
  void KeepLock();
  // Shows the current sheet again with the caret on the same line.
  void ShowCurrentAgain();

  const Environment& env_;
  Dialogs& dialogs_;
  TextEditor& editor_;
  std::string stateFolder_;
  SheetStore store_;
  std::string runId_;
  RecoveryFiles recovery_;
  // Where unsaved text goes when the data folder takes nothing more (a full
  // disk): the user's state folder, one folder per data folder.
  RecoveryFiles spare_;
  SheetHistory history_;
  std::unique_ptr<FileSyncer> syncer_;
  JournalRecorder* journal_ = nullptr;
  QFileSystemWatcher* folderWatcher_ = nullptr;
  QTimer* foreignCheck_ = nullptr;
  bool begun_ = false;
  std::function<void()> lockKeeper_;
  std::set<std::string> failuresShown_;
  // Where the text of each sheet that could not be saved was last kept.
  std::map<int, std::string> keptCopies_;
  std::string journalFailureShown_;
  std::set<std::string> conflictFailuresShown_;
};

// "a" in quotes, as the messages name a sheet.
std::string QuotedLetter(int sheet);
// "a", "c", "k" in quotes, separated by commas.
std::string QuotedLetters(const std::vector<int>& sheets);

}  // namespace kladdo
