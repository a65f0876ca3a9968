// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: builds the layout and connects each control to the part
// that does its work (the sheet session, the start sequence, the command
// groups, the calculator panel). It keeps no logic of its own.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/SheetButtonRow.h"
#include "commands/FileCommands.h"
#include "commands/HelpCommands.h"
#include "platform/Environment.h"
#include "session/SheetSession.h"

class QMenu;

namespace kladdo {

class CalculatorPanel;
class EarlierVersions;
class EditorMenuKeys;
class RememberedValues;
class SampleCommands;
class SearchAllCommand;
class StartSequence;
class TextCommands;
class TextEditor;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDesignedWidth = 876;
  static constexpr int kDesignedHeight = 587;

  explicit MainWindow(Environment env, QWidget* parent = nullptr);
  ~MainWindow() override;

  // For tests and the process's own wiring.
  TextEditor* editor() const { return editor_; }
  QPushButton* sheetButton(int sheet) const { return buttonRow_->sheetButton(sheet); }
  QPushButton* helpButton() const { return buttonRow_->helpButton(); }
  CalculatorPanel* calculatorPanel() const { return calculator_; }
  QMenu* editorMenu() const { return editorMenu_; }
  QMenu* helpMenu() const { return helpMenu_; }
  const SheetStore& sheets() const { return session_->store(); }
  int currentSheet() const { return sheets().current(); }
  const SheetHistory& history() const { return session_->history(); }
  const JournalRecorder& journal() const { return session_->journal(); }
  const std::string& saveAsPath() const { return files_->saveAsPath(); }
  const std::string& commandLineFile() const { return files_->commandLineFile(); }
  std::string HomePageUrl() const { return help_->HomePageUrl(); }
  std::string ProgramPageUrl() const { return help_->ManualUrl(); }
  // Where the help menu opens: below the "?" button, 40 pixels under the top.
  QPoint HelpMenuPosition() const;
  bool initialised() const { return !firstPaint_; }

  // Logout, shutdown or a signal: saved as at closing, without a question.
  void SaveForShutdown();
  // A second start with a file handed it over: load it as a start with that
  // file would, and come to the front. Called once the window has started
  // and no box is open (SingleInstance keeps the files until then).
  void OpenFromSecondStart(const std::string& path);
  // Keeps the data folder's lock held; called before every save.
  void SetLockKeeper(std::function<void()> keeper) { session_->SetLockKeeper(std::move(keeper)); }

 signals:
  // The deferred start after the first paint has finished.
  void started();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildLayout();
  void BuildParts();
  void BuildMenus();
  void BuildKeys();
  // The button row on top, the editor filling the rest, the calculator at the right.
  void LayOutChildren();
  // "Standartposition und -größe": 25 pixels from the corner, 7/8 of the screen.
  void MoveToStandardPlace();
  // After the first paint: the steps that may open message boxes.
  void StartAfterFirstPaint();
  void RestoreRememberedValues();
  void StoreRememberedValues();

  Environment env_;
  std::shared_ptr<Dialogs> dialogs_;
  bool firstPaint_ = true;
  bool startScheduled_ = false;

  TextEditor* editor_ = nullptr;
  SheetButtonRow* buttonRow_ = nullptr;
  CalculatorPanel* calculator_ = nullptr;
  QMenu* editorMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  EditorMenuKeys* menuKeys_ = nullptr;

  // The parts; the session goes last, while the editor is still there.
  std::unique_ptr<SheetSession> session_;
  std::unique_ptr<RememberedValues> remembered_;
  std::unique_ptr<StartSequence> start_;
  std::unique_ptr<FileCommands> files_;
  std::unique_ptr<TextCommands> text_;
  std::unique_ptr<SampleCommands> samples_;
  std::unique_ptr<HelpCommands> help_;
  std::unique_ptr<EarlierVersions> versions_;
  std::unique_ptr<SearchAllCommand> searchAll_;
};

}  // namespace kladdo
