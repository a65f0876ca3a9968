// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the popup menus, the help menu and the calculator panel.
// Each handler is a few steps; the work is done by the subsystems.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

#include "app/CalculatorPanel.h"
#include "app/EditorEdits.h"
#include "app/MainWindow.h"
#include "calculator/Amount.h"
#include "calculator/SampleAmounts.h"
#include "manual/Manual.h"
#include "platform/TextEditor.h"
#include "reminders/Reminders.h"
#include "reminders/SampleBirthdays.h"
#include "sheets/FreeSheet.h"
#include "tools/HelpTexts.h"
#include "tools/LineTools.h"

#ifndef KLADDO_HOMEPAGE
#define KLADDO_HOMEPAGE ""
#endif

namespace kladdo {

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }
}  // namespace

// --- free sheet and backup -------------------------------------------------

bool MainWindow::PrepareFreeSheet() {
  if (const int free = FindFreeSheet(store_, SynEdit1->GetLines())) {
    ShowEmptySheet(free);
    return false;
  }
  if (SynEdit1->LineCount() > 1 &&
      !dialogs_->Question("Achtung!", "Datei wird überschieben! Trotzdem ausführen?"))
    return true;
  // Without a copy the sample would destroy the text: stop instead.
  return !KeepBackupOrSay(SynEdit1->GetLines(), "Das Beispiel wurde deshalb nicht eingefügt; der Text bleibt, wie er ist.");
}

bool MainWindow::KeepBackupOrSay(const Lines& lines, const std::string& notDone, int sheet) {
  // The backup holds only the last replaced text; the history keeps them all.
  KeepVersion(sheet ? sheet : store_.current(), lines);
  const std::string error = KeepBackup(store_.folder(), lines);
  if (error.empty()) return true;
  // The program's own words first, then what did not happen and why.
  // Appended piece by piece: GCC 12 warns falsely about this chain of +.
  std::string text = "Konnte Datei nicht sichern.\n\n";
  text.append(error);
  text.append("\n\n");
  text.append(notDone);
  dialogs_->Message(text);
  return false;
}

void MainWindow::ShowEmptySheet(int sheet) {
  SaveAllSheets();
  store_.setCurrent(sheet);
  ShowSheet(sheet);  // its buffer is empty
  MarkCurrentSheet();
  dialogs_->Message("Das leere mit \"→\" gekennzeichnetes Datenblatt wird beschrieben.");
}

void MainWindow::MenuItem3Click() {
  const std::string backupPath = store_.folder().SheetFilePath(kBackupName);
  Lines backup;
  std::string error;
  if (!LoadLines(backupPath, backup, error)) {
    dialogs_->Message("Noch keine Datei gesichert.");
    return;
  }
  // The text shown now goes into the backup in exchange, so bringing the
  // backup back never loses what the editor held.
  const Lines shown = SynEdit1->GetLines();
  if (!IsBlank(shown) && shown != backup &&
      !KeepBackupOrSay(shown, "Die gesicherte Datei wurde deshalb nicht zurückgeholt; der Text bleibt, wie er ist."))
    return;
  SynEdit1->SetLines(backup);
}

// --- reminders ---------------------------------------------------------------

void MainWindow::MI_termineClick() {
  const QDate today = env_.now().date();
  const std::string report = BuildReminderReport(SynEdit1->Text(), today.day(), today.month(), today.year());
  if (report.empty())
    dialogs_->Message(kNoRemindersHelp);
  else
    dialogs_->Message(report, Dialogs::Style::Report);
}

void MainWindow::MenuItem2Click() {
  if (PrepareFreeSheet()) return;
  Panel2->hide();
  SynEdit1->SetLines(SplitLines(SampleBirthdaySheet()));
  SaveAllSheets();
  MI_termineClick();
}

// --- adding calculator ---------------------------------------------------------

std::string MainWindow::DecimalSeparator() const { return S(env_.locale.decimalPoint()); }

void MainWindow::MI_addierenClick() {
  Panel2->show();
  Panel2->raise();
  SynEdit1->setFocus();
}

void MainWindow::Button1Click(QObject* sender) {
  const int line = SynEdit1->CaretLine();
  const int column = SynEdit1->CaretColumn();
  const std::string text = SynEdit1->Line(line - 1);
  const std::string sum = S(Panel2->sum()->text());
  const AddPressResult result = PressAdd({text, ByteOffsetForDisplayColumn(text, column, SynEdit1->tabWidth()),
                                          sender == Panel2->minus(), sum, DecimalSeparator()});
  Panel2->value()->setText(Q(result.valueText));
  Panel2->sum()->setText(Q(result.sumText));
  if (AppendsLineOnMove(line, SynEdit1->LineCount())) AppendEmptyLine(*SynEdit1);
  SynEdit1->SetCaret(line + 1, column);
  SynEdit1->setFocus();
}

void MainWindow::Button2Click() {
  Panel2->value()->setText(QStringLiteral("0"));
  Panel2->sum()->setText(QStringLiteral("0"));
}

void MainWindow::Button3Click() {
  Panel2->hide();
  // The keyboard goes back to the text, not to whatever follows the panel.
  SynEdit1->setFocus();
}

void MainWindow::Button4Click() { SynEdit1->ReplaceSelectionBytes(S(Panel2->sum()->text())); }

void MainWindow::MenuItem4Click() {
  if (PrepareFreeSheet()) return;
  Panel2->show();
  SynEdit1->SetLines(SplitLines(kSampleAmountsText));
  dialogs_->Message(std::string(kSampleAmountsMessage));
  SaveAllSheets();
  MI_addierenClick();
}

// --- line tools ----------------------------------------------------------------

void MainWindow::Bbr1Click() {
  Lines wrapped;
  const std::string error =
      WrapThroughScratchFile(SynEdit1->GetLines(), store_.folder().SheetFilePath("zz"), wrapped);
  if (!error.empty()) {
    dialogs_->Message(error, Dialogs::Style::Error);
    return;
  }
  ReplaceAllLines(*SynEdit1, wrapped);
}

void MainWindow::Leerstelle_neuClick(QObject* sender) {
  const bool insert = sender && sender->objectName() == QLatin1String("MI_leerstelle_einfuegen1");
  const Lines lines = SynEdit1->GetLines();
  ReplaceAllLines(*SynEdit1, insert ? InsertLeadingSpace(lines) : RemoveLeadingSpace(lines));
}

// --- search, view, help --------------------------------------------------------

void MainWindow::Bbr2Click() {
  const std::string preset = settings_.ReadSetting(kKeySearchText);
  const auto text = dialogs_->Input(kSearchTitle, kSearchPrompt, preset);
  if (text) settings_.WriteSetting(kKeySearchText, *text);
  SynEdit1->HighlightAll(text ? *text : std::string());
}

void MainWindow::MI_groesser2Click() { SynEdit1->SetFontSize(SynEdit1->FontSize() + 1); }

void MainWindow::MI_kleinereschriftClick() {
  // Below one point the editor could not show any text.
  if (SynEdit1->FontSize() > 1) SynEdit1->SetFontSize(SynEdit1->FontSize() - 1);
}

void MainWindow::MI_zeilennrClick() { SynEdit1->SetGutterVisible(!SynEdit1->GutterVisible()); }

void MainWindow::MenuItem1Click() { dialogs_->Message(AboutText(), Dialogs::Style::Lines); }

std::string MainWindow::ManualFolder() const { return env_.cacheHome + "/kladdo/handbuch"; }

std::string MainWindow::ManualUrl() const {
  return S(QUrl::fromLocalFile(Q(ManualFolder() + "/" + kManualPage)).toString());
}

std::string MainWindow::HomePageUrl() const {
  const std::string fixed = KLADDO_HOMEPAGE;
  return fixed.empty() ? ManualUrl() + "#" + kMakersSection : fixed;
}

void MainWindow::OpenWebPage(const std::string& url) {
  dialogs_->Message(kBrowserNotice);
  // The manual comes out of the program itself, so that any copy of it can
  // show it; the browser needs it as files.
  bool ready = true;
  if (url.rfind(ManualUrl(), 0) == 0) {
    if (const std::string error = WriteManual(ManualFolder()); !error.empty()) {
      dialogs_->Message(error, Dialogs::Style::Error);
      ready = false;
    }
  }
  if (ready && dialogs_->OpenUrl(url))
    showMinimized();
  else
    dialogs_->Message(kBrowserFailed + ProgramPageUrl());
}

void MainWindow::MenuItem5Click() { OpenWebPage(ProgramPageUrl()); }

void MainWindow::MenuItem6Click() { OpenWebPage(HomePageUrl()); }

}  // namespace kladdo
