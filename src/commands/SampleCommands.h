// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help menu's samples ("Beispiel Geburtstagskalender", "Beispiel
// aufaddieren") and the backup they and other commands leave
// ("Versehentlich überschriebene Datei wieder zeigen").
#include <QObject>

#include "platform/Dialogs.h"

namespace kladdo {

class SheetSession;
class TextCommands;
class TextEditor;

class SampleCommands : public QObject {
  Q_OBJECT
 public:
  SampleCommands(Dialogs& dialogs, SheetSession& session, TextEditor& editor, TextCommands& text,
                 QObject* parent = nullptr);

  void ShowSampleBirthdays();
  void ShowSampleAmounts();
  void ShowBackup();

 signals:
  // The sample of the adding calculator shows the panel while it writes,
  // then opens it for the user.
  void calculatorShown();
  void calculatorWanted();

 private:
  // Makes room for a sample: an empty sheet, or the text shown kept in the
  // backup after asking. True means stop.
  bool PrepareFreeSheet();

  Dialogs& dialogs_;
  SheetSession& session_;
  TextEditor& editor_;
  TextCommands& text_;
};

}  // namespace kladdo
