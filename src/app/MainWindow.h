// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window `Form1`: builds the layout, owns the sheets and binds every
// control to its handler. Handlers stay short and call into the subsystems.
#include <QKeySequence>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "history/SheetHistory.h"
#include "journal/EditJournal.h"
#include "platform/Environment.h"
#include "settings/SettingsFile.h"
#include "sheets/RecoveryFiles.h"
#include "sheets/SheetStore.h"

class QAction;
class QFileSystemWatcher;
class QTimer;
class QMenu;
class QPushButton;

namespace kladdo {

class CalculatorPanel;
class FileSyncer;
class JournalRecorder;
class TextEditor;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDesignedWidth = 876;
  static constexpr int kDesignedHeight = 587;
  static constexpr int kButtonRowHeight = 20;
  static constexpr int kHelpButtonLeft = 352;

  explicit MainWindow(Environment env, QWidget* parent = nullptr);
  ~MainWindow() override;

  // For tests and the wiring of later features.
  TextEditor* editor() const { return SynEdit1; }
  QPushButton* sheetButton(int sheet) const { return sheetButtons_[static_cast<std::size_t>(sheet - 1)]; }
  QPushButton* helpButton() const { return B_hilfe; }
  CalculatorPanel* calculatorPanel() const { return Panel2; }
  QMenu* editorMenu() const { return PopupMenu1; }
  QMenu* helpMenu() const { return PopupMenu2; }
  const SheetStore& sheets() const { return store_; }
  int currentSheet() const { return store_.current(); }
  const std::string& saveAsPath() const { return saveAsPath_; }
  const std::string& commandLineFile() const { return commandLineFile_; }
  std::string HomePageUrl() const;
  // Where the help menu opens: below the "?" button, 40 pixels under the top.
  QPoint HelpMenuPosition() const;
  std::string ProgramPageUrl() const { return ManualUrl(); }
  bool initialised() const { return !firstPaint_; }
  Dialogs& dialogs() const { return *dialogs_; }
  const SheetHistory& history() const { return history_; }
  const JournalRecorder& journal() const { return *journal_; }

  // Stores the editor into the current sheet and writes all ten sheet files.
  // Returns false when a file could not be written (the user has been told).
  bool SaveAllSheets();
  // Logout, shutdown or a signal: save like closing, without asking anything.
  void SaveForShutdown();
  // A second start with a file handed it over: load it as a start with that
  // file would, and come to the front.
  void OpenFromSecondStart(const std::string& path);
  // Called before every save and when the data folder changes: keeps the
  // lock of the data folder held.
  void SetLockKeeper(std::function<void()> keeper) { lockKeeper_ = std::move(keeper); }
  void UpdateSheetHints();
  void MarkCurrentSheet();

 signals:
  // The deferred initialisation at the first paint has finished.
  void started();

 public slots:
  void B1Click() { SheetButtonClick(1); }
  void B2Click() { SheetButtonClick(2); }
  void B3Click() { SheetButtonClick(3); }
  void B4Click() { SheetButtonClick(4); }
  void B5Click() { SheetButtonClick(5); }
  void B6Click() { SheetButtonClick(6); }
  void B7Click() { SheetButtonClick(7); }
  void B8Click() { SheetButtonClick(8); }
  void B9Click() { SheetButtonClick(9); }
  void B10Click() { SheetButtonClick(10); }
  void B_hilfeClick();

  // Popup menu commands.
  void MI_einlesenClick();
  void B_SasClick();
  void B_78Click();
  void MI_groesser2Click();
  void MI_kleinereschriftClick();
  void Leerstelle_neuClick(QObject* sender);
  void Bbr2Click();
  void Bbr1Click();
  void MI_zeilennrClick();
  void MI_termineClick();
  void MI_addierenClick();
  void MI_fassungenClick();
  // Help menu commands.
  void MenuItem1Click();
  void MenuItem2Click();
  void MenuItem3Click();
  void MenuItem4Click();
  void MenuItem5Click();
  void MenuItem6Click();
  // Calculator panel.
  void Button1Click(QObject* sender);
  void Button2Click();
  void Button3Click();
  void Button4Click();
  // Return in the panel: the focused button, else "+"; the focus stays.
  void Panel2ReturnPressed();

  // Keyboard: Shift+F10 opens the focused control's popup menu at its caret,
  // as the Menu key does.
  void OpenMenuAtCaret();
  // Ctrl with the mouse wheel: "größer" or "kleiner", once per step.
  void SynEdit1FontSizeStep(int steps);

  // The key that switches to a sheet, as the buttons' hints show it.
  static QKeySequence SheetKey(int sheet);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormCreate();
  void SynEdit1Paint();
  void DeferredInit();
  bool FormClose();
  void SheetButtonClick(int sheet);

  void BuildLayout();
  void BuildMenus();
  void BuildKeys();
  void LayoutSheetButtons();
  // The button row on top, the editor filling the rest, the calculator at the right.
  void LayOutChildren();
  // The free areas of the screens, where a window may go.
  std::vector<QRect> ScreenAreas() const;
  void CentreOnScreen();
  std::vector<SheetStore::SaveFailure> SaveSheetsQuietly();
  // Puts a sheet's text into the editor; its edits go to its journal.
  void ShowSheet(int sheet);
  std::optional<EditJournal::SheetFile> SavedSheetFile(int sheet) const;
  EditJournal::SheetFileState SheetFileNow(int sheet) const;
  void TellJournalFailure(const QString& reason);
  void OfferRecovery();
  void WatchDataFolder();
  void FolderChanged();
  void CheckForeignChanges();
  void TellAboutConflicts(const std::vector<SheetStore::Conflict>& conflicts);
  // A sync tool's conflict copies of sheets become versions; the user is told.
  void TakeConflictCopies();
  void TellAboutFallbackFolder();
  void TakeOverPortableSheets();
  std::string PortableFolder() const;
  void ReportSaveFailures(const std::vector<SheetStore::SaveFailure>& failures);
  void ApplyHints();

  // Steps of the first paint and of closing that the file and settings
  // features fill in.
  void LoadCommandLineFile();
  void ShowOpenedFile(const std::string& path, const std::string& bytes);
  void KeepBeforeWritingInPlace(const std::string& path);
  void RestoreRememberedValues();
  void StoreRememberedValues();

  // Keeps text that a command replaces: in the history as a version of the
  // sheet, and in the backup file. Tells the user and returns false when
  // the backup cannot be written.
  // `notDone` tells what the command therefore did not do.
  bool KeepBackupOrSay(const Lines& lines, const std::string& notDone, int sheet = 0);
  // Keeps text in the history only; false when that failed.
  bool KeepVersion(int sheet, const Lines& lines);
  // Free sheet for a sample: true means stop.
  bool PrepareFreeSheet();
  void ShowEmptySheet(int sheet);
  void OpenWebPage(const std::string& url);
  std::string DecimalSeparator() const;
  // The manual's page in the user's cache folder, where it is written before it is opened.
  std::string ManualUrl() const;
  std::string ManualFolder() const;

  Environment env_;
  std::shared_ptr<Dialogs> dialogs_;
  SheetStore store_;

  bool firstPaint_ = true;
  bool initScheduled_ = false;
  std::set<std::string> failuresShown_;
  std::string commandLineFile_;
  std::string saveAsPath_;
  SettingsFile settings_;
  // This computer's own remembered values (the window's place), beside the
  // shared settings file that a synced data folder takes to other computers.
  SettingsFile ownSettings_;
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
  std::string journalFailureShown_;
  std::set<std::string> conflictFailuresShown_;
  std::function<void()> lockKeeper_;
  std::vector<int> takenOver_;  // sheets copied at start from a folder that cannot be written

  // Controls, by the names the rest of the program knows them by.
  QWidget* Panel1 = nullptr;
  std::array<QPushButton*, SheetStore::kSheetCount> sheetButtons_{};
  QPushButton* B_hilfe = nullptr;
  TextEditor* SynEdit1 = nullptr;
  CalculatorPanel* Panel2 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* PopupMenu2 = nullptr;
};

}  // namespace kladdo
