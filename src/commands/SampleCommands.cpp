// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/SampleCommands.h"

#include "calculator/SampleAmounts.h"
#include "commands/TextCommands.h"
#include "platform/TextEditor.h"
#include "reminders/SampleBirthdays.h"
#include "session/SheetSession.h"
#include "sheets/FreeSheet.h"

namespace kladdo {

// Replaces the shown text with a sample or with the backup, after making sure that the text being
// overwritten is not lost. Both samples first go through PrepareFreeSheet, which either switches
// to an empty sheet or puts the shown text into the backup, and they give up when it returns true.
// After the replacement they save the sheets through the session and hand on to the reminders or,
// by signal, to the calculator panel.
SampleCommands::SampleCommands(Dialogs& dialogs, SheetSession& session, TextEditor& editor, TextCommands& text,
                               QObject* parent)
    : QObject(parent), dialogs_(dialogs), session_(session), editor_(editor), text_(text) {}

bool SampleCommands::PrepareFreeSheet() {
  // A result of 0 means that no sheet is free; the shown text is then the one to be overwritten.
  if (const int free = FindFreeSheet(session_.store(), editor_.GetLines())) {
    session_.SwitchTo(free);  // its buffer is empty
    dialogs_.Message("Das leere mit \"→\" gekennzeichnetes Datenblatt wird beschrieben.");
    return false;
  }
  // A text of at most one line is overwritten without a question, but it still goes into the
  // backup below.
  if (editor_.LineCount() > 1 && !dialogs_.Question("Achtung!", "Datei wird überschieben! Trotzdem ausführen?"))
    return true;
  // Without a copy the sample would destroy the text: stop instead.
  return !session_.KeepBackupOrSay(editor_.GetLines(),
                                   "Das Beispiel wurde deshalb nicht eingefügt; der Text bleibt, wie er ist.");
}

void SampleCommands::ShowSampleBirthdays() {
  if (PrepareFreeSheet()) return;
  editor_.ReplaceFileText(SampleBirthdaySheet());
  // Saved before the reminders appear, so the sample is already stored while their message is
  // open.
  session_.SaveAllSheets();
  text_.ShowReminders();
}

void SampleCommands::ShowSampleAmounts() {
  if (PrepareFreeSheet()) return;
  emit calculatorShown();
  editor_.ReplaceFileText(kSampleAmountsText);
  dialogs_.Message(std::string(kSampleAmountsMessage));
  session_.SaveAllSheets();
  emit calculatorWanted();
}

void SampleCommands::ShowBackup() {
  const std::string backupPath = session_.store().folder().SheetFilePath(kBackupName);
  Lines backup;
  if (!LoadLines(backupPath, backup).ok()) {
    dialogs_.Message("Noch keine Datei gesichert.");
    return;
  }
  // The text shown now goes into the backup in exchange, so bringing the
  // backup back never loses what the editor held.
  const Lines shown = editor_.GetLines();
  // A blank text is not worth a backup, and one equal to the backup is in it already. The backup
  // was read into memory above, because the exchange overwrites its file.
  if (!IsBlank(shown) && shown != backup &&
      !session_.KeepBackupOrSay(shown,
                                "Die gesicherte Datei wurde deshalb nicht zurückgeholt; der Text bleibt, wie er ist."))
    return;
  editor_.ReplaceLines(backup);
}

}  // namespace kladdo
