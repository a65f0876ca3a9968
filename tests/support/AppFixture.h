// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real main window on the offscreen platform, with a temporary folder as
// the executable's folder, a fixed clock and the dialogs answered by the test.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "FakeDialogs.h"
#include "app/MainWindow.h"

namespace kladdo::testing {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

class AppFixture : public ::testing::Test {
 protected:
  AppFixture();
  ~AppFixture() override;

  // Starts the window and waits for its first paint to finish.
  MainWindow& Start(std::vector<std::string> arguments = {});
  // Closes the window the way a user does; true when it went.
  bool Close();
  void ClickSheet(int sheet);
  // Runs a menu item or clicks a button of the window, found by its name.
  void Trigger(const char* name);
  void Click(const char* name);
  std::string SettingsPath() const { return DataDir() + "/kladdo.ini"; }
  std::string BackupFile() const { return ReadFile(DataDir() + "/99.txt"); }
  // The texts of the message boxes shown so far, and forget them.
  std::vector<std::string> TakeMessages();
  // Types text into the editor as key presses.
  void Type(const std::string& utf8);
  // The sheet's hint: the first line of its button's tool tip (the second
  // names the key that shows the sheet).
  QString Hint(int sheet) const;

  std::string Dir() const { return dir_.path().toStdString(); }
  std::string ExePath() const { return Dir() + "/bin/kladdo"; }
  std::string DataDir() const { return Dir() + "/bin/datenblatt"; }
  std::string SheetPath(int sheet) const;
  std::string SheetFile(int sheet) const { return ReadFile(SheetPath(sheet)); }
  void PutSheet(int sheet, const std::string& bytes);

  QTemporaryDir dir_;
  std::shared_ptr<FakeDialogs> dialogs_ = std::make_shared<FakeDialogs>();
  Environment env_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace kladdo::testing
