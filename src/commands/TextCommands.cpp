// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/TextCommands.h"

#include "commands/EditorEdits.h"
#include "platform/TextEditor.h"
#include "reminders/Reminders.h"
#include "session/SheetSession.h"
#include "settings/SettingsFile.h"
#include "tools/HelpTexts.h"
#include "tools/LineTools.h"

namespace kladdo {

// Runs the popup menu's commands, which take the text or a display setting from the editor, work
// out the new state and hand it back. Changes to lines are computed on a copy and put in through
// ReplaceAllLines. The session supplies the folder for the scratch file, the settings keep the
// last search text, and the date comes from a function given by the caller.
TextCommands::TextCommands(Dialogs& dialogs, SheetSession& session, TextEditor& editor, SettingsFile& settings,
                           std::function<QDate()> today)
    : dialogs_(dialogs), session_(session), editor_(editor), settings_(settings), today_(std::move(today)) {}

void TextCommands::Search() {
  const std::string preset = settings_.ReadSetting(kKeySearchText);
  const auto text = dialogs_.Input(kSearchTitle, kSearchPrompt, preset);
  // A cancelled dialog leaves the stored search text as it was, while an empty one passes to the
  // editor below.
  if (text) settings_.WriteSetting(kKeySearchText, *text);
  editor_.HighlightAll(text ? *text : std::string());
}

void TextCommands::WrapLongLines() {
  Lines wrapped;
  // The text shown is replaced after the scratch file has succeeded; on an error it stays
  // untouched.
  const Result written =
      WrapThroughScratchFile(editor_.GetLines(), session_.store().folder().SheetFilePath("zz"), wrapped);
  if (!written.ok()) {
    dialogs_.Message(written.reason(), Dialogs::Style::Error);
    return;
  }
  ReplaceAllLines(editor_, wrapped);
}

// The namespace must be written out: inside the class the plain name would find this method, which
// takes no lines.
void TextCommands::InsertLeadingSpace() { ReplaceAllLines(editor_, kladdo::InsertLeadingSpace(editor_.GetLines())); }

void TextCommands::RemoveLeadingSpace() { ReplaceAllLines(editor_, kladdo::RemoveLeadingSpace(editor_.GetLines())); }

// The editor keeps the size within its largest.
void TextCommands::FontLarger() { editor_.SetFontSize(editor_.FontSize() + 1); }

void TextCommands::FontSmaller() {
  // Below one point the editor could not show any text.
  if (editor_.FontSize() > 1) editor_.SetFontSize(editor_.FontSize() - 1);
}

// At most one of the loops runs: with -3 the first is skipped and the second calls FontSmaller
// three times, so its lower limit holds at every step.
void TextCommands::StepFontSize(int steps) {
  for (; steps > 0; --steps) FontLarger();
  for (; steps < 0; ++steps) FontSmaller();
}

void TextCommands::ToggleLineNumbers() { editor_.SetGutterVisible(!editor_.GutterVisible()); }

void TextCommands::ShowReminders() {
  // Asked for once, so that day, month and year belong to the same date even around midnight.
  const QDate today = today_();
  const std::string report = BuildReminderReport(editor_.Text(), today.day(), today.month(), today.year());
  if (report.empty())
    dialogs_.Message(kNoRemindersHelp);
  else
    dialogs_.Message(report, Dialogs::Style::Report);
}

}  // namespace kladdo
