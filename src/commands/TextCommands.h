// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The popup menu's commands on the text shown: search, wrapping long lines,
// a leading space in or out, font size, line numbers and the reminders.
#include <QDate>

#include <functional>

#include "platform/Dialogs.h"

namespace kladdo {

class SettingsFile;
class SheetSession;
class TextEditor;

class TextCommands {
 public:
  TextCommands(Dialogs& dialogs, SheetSession& session, TextEditor& editor, SettingsFile& settings,
               std::function<QDate()> today);

  // Asks for a text (the last one preset) and marks every place it occurs.
  void Search();
  void WrapLongLines();
  void InsertLeadingSpace();
  void RemoveLeadingSpace();
  void FontLarger();
  void FontSmaller();
  // Ctrl with the mouse wheel: larger or smaller, once per step.
  void StepFontSize(int steps);
  void ToggleLineNumbers();
  // "Zeige Termine": the birthdays and dates of the text shown, near today.
  void ShowReminders();

 private:
  Dialogs& dialogs_;
  SheetSession& session_;
  TextEditor& editor_;
  SettingsFile& settings_;
  std::function<QDate()> today_;
};

}  // namespace kladdo
