// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "app/CalculatorPanel.h"
#include "journal/FileSyncer.h"
#include "journal/RecoveryOffers.h"
#include "platform/JournalRecorder.h"
#include "platform/Application.h"
#include "platform/QtDialogs.h"
#include "platform/TextEditor.h"
#include "sheets/Computer.h"
#include "sheets/FreeSheet.h"
#include "sheets/TextHash.h"

namespace kladdo {

namespace {
std::string SpareFolder(const std::string& stateHome, const std::string& dataFolder) {
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(HashBytes(dataFolder)));
  return stateHome + "/kladdo/" + name;
}
std::string OwnSettingsPath(const std::string& stateHome, const std::string& dataFolder) {
  const std::string folder = SpareFolder(stateHome, dataFolder);
  QDir().mkpath(QString::fromStdString(folder));
  QFile::setPermissions(QString::fromStdString(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return folder + "/fenster-" + ThisComputer() + ".ini";
}
}  // namespace

MainWindow::MainWindow(Environment env, QWidget* parent)
    : QWidget(parent),
      env_(std::move(env)),
      dialogs_(env_.dialogs ? env_.dialogs : std::make_shared<QtDialogs>(this)),
      store_(DataFolder::Choose(env_.executablePath, env_.dataHome)),
      settings_([this] { return store_.folder().SettingsFilePath(); }),
      ownSettings_([this] { return OwnSettingsPath(env_.stateHome, store_.folder().folder()); }),
      runId_(NewRunId()),
      recovery_(store_.folder(), runId_),
      spare_(DataFolder(SpareFolder(env_.stateHome, store_.folder().folder()), "-"), runId_),
      history_(store_.folder().folder(), env_.now),
      syncer_(std::make_unique<FileSyncer>()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Kladdo"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowIcon(ProgramIcon());
  resize(kDesignedWidth, kDesignedHeight);
  BuildLayout();
  BuildMenus();
  BuildKeys();
  store_.setLastSeenFolder(SpareFolder(env_.stateHome, store_.folder().folder()) + "/zuletzt-" + ThisComputer());
  store_.setKeepVersion([this](int sheet, std::string_view bytes) {
    const SheetHistory::Kept kept = history_.Keep(sheet, bytes);
    return SheetStore::Kept{kept.path, kept.error};
  });
  journal_ = new JournalRecorder(*SynEdit1, syncer_.get());
  connect(journal_, &JournalRecorder::failed, this, &MainWindow::TellJournalFailure);
  foreignCheck_ = new QTimer(this);
  foreignCheck_->setSingleShot(true);
  foreignCheck_->setInterval(300);  // a sync tool writes in bursts
  connect(foreignCheck_, &QTimer::timeout, this, &MainWindow::CheckForeignChanges);
  CentreOnScreen();
  FormCreate();
}

MainWindow::~MainWindow() {
  // The journal keeps writing until the window is gone.
  journal_->FlushNow();
}

void MainWindow::BuildLayout() {
  // Tab order: the editor first, so that it has the focus at start.
  SynEdit1 = new TextEditor(this);
  SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
  connect(SynEdit1, &TextEditor::painted, this, &MainWindow::SynEdit1Paint);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  for (int n = 1; n <= SheetStore::kSheetCount; ++n) {
    auto* b = new QPushButton(QString::fromStdString(SheetStore::Caption(n, 1)), Panel1);
    b->setObjectName(QStringLiteral("B%1").arg(n));
    b->setGeometry((n - 1) * 32, 0, n == 1 ? 32 : 30, kButtonRowHeight);
    b->setToolTip(QString::fromStdString(SheetStore::DesignedHint(n)));
    b->setFocusPolicy(Qt::TabFocus);
    sheetButtons_[static_cast<std::size_t>(n - 1)] = b;
  }
  static constexpr void (MainWindow::*kClicks[SheetStore::kSheetCount])() = {
      &MainWindow::B1Click, &MainWindow::B2Click, &MainWindow::B3Click, &MainWindow::B4Click, &MainWindow::B5Click,
      &MainWindow::B6Click, &MainWindow::B7Click, &MainWindow::B8Click, &MainWindow::B9Click, &MainWindow::B10Click};
  for (std::size_t i = 0; i < sheetButtons_.size(); ++i)
    connect(sheetButtons_[i], &QPushButton::clicked, this, kClicks[i]);

  B_hilfe = new QPushButton(QStringLiteral("?"), Panel1);
  B_hilfe->setObjectName(QStringLiteral("B_hilfe"));
  B_hilfe->setGeometry(kHelpButtonLeft, 0, 30, kButtonRowHeight);
  B_hilfe->setToolTip(QStringLiteral("Hilfe und Beispiele"));
  B_hilfe->setFocusPolicy(Qt::TabFocus);
  connect(B_hilfe, &QPushButton::clicked, this, &MainWindow::B_hilfeClick);

  Panel2 = new CalculatorPanel(this);

  setTabOrder(SynEdit1, sheetButtons_[0]);
  for (std::size_t i = 1; i < sheetButtons_.size(); ++i) setTabOrder(sheetButtons_[i - 1], sheetButtons_[i]);
  setTabOrder(sheetButtons_.back(), B_hilfe);
  setTabOrder(B_hilfe, Panel2);
  SynEdit1->setFocus();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutChildren();
}

void MainWindow::LayOutChildren() {
  Panel1->setGeometry(0, 0, width(), kButtonRowHeight);
  SynEdit1->setGeometry(0, kButtonRowHeight, width(), std::max(0, height() - kButtonRowHeight));
  Panel2->setGeometry(width() - CalculatorPanel::kRightGap - CalculatorPanel::kWidth, CalculatorPanel::kTop,
                      CalculatorPanel::kWidth, CalculatorPanel::kHeight);
}

void MainWindow::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void MainWindow::FormCreate() {
  setWindowTitle(QString::fromStdString(StartCaption(env_.now(), env_.locale)));
  RemoveInterruptedWrites(store_.folder().folder());
  TakeOverPortableSheets();
  store_.LoadAll();
  ShowSheet(1);
  UpdateSheetHints();
}

void MainWindow::TellJournalFailure(const QString& reason) {
  // Told once per kind of failure, not at every flush.
  if (reason.toStdString() == journalFailureShown_) return;
  journalFailureShown_ = reason.toStdString();
  dialogs_->Message(journalFailureShown_, Dialogs::Style::Error);
}

std::optional<EditJournal::SheetFile> MainWindow::SavedSheetFile(int sheet) const {
  // What the store knows of the file lets typing start without hashing the text.
  if (!store_.BufferOnDisk(sheet)) return std::nullopt;
  const SheetStore::FileState& file = store_.fileState(sheet);
  return EditJournal::SheetFile{file.size, file.bytesHash};
}

EditJournal::SheetFileState MainWindow::SheetFileNow(int sheet) const {
  const SheetStore::FileState& file = store_.fileState(sheet);
  return EditJournal::SheetFileState{file.exists, file.size, file.bytesHash};
}

void MainWindow::ShowSheet(int sheet) {
  SynEdit1->SetFileText(store_.bufferFileText(sheet));
  journal_->Follow(JournalPath(store_.folder().folder(), sheet, runId_), sheet, store_.BufferOnDisk(sheet),
                   SavedSheetFile(sheet), SheetFileNow(sheet));
}

void MainWindow::SynEdit1Paint() {
  if (!firstPaint_ || initScheduled_) return;
  // Run after the paint has finished: the steps may open message boxes.
  initScheduled_ = true;
  QTimer::singleShot(0, this, &MainWindow::DeferredInit);
}

void MainWindow::DeferredInit() {
  store_.setCurrent(1);
  MarkCurrentSheet();
  // Sheet a came in before the first paint; a big one is not loaded twice.
  if (SynEdit1->ChangedSinceSet()) ShowSheet(1);
  LoadCommandLineFile();
  RestoreRememberedValues();
  firstPaint_ = false;
  LayoutSheetButtons();
  TellAboutFallbackFolder();
  OfferRecovery();
  WatchDataFolder();
  // Once the window is up: many conflict copies must not hold up the start.
  QTimer::singleShot(0, this, &MainWindow::TakeConflictCopies);
  emit started();
}

void MainWindow::LayoutSheetButtons() {
  QPushButton* first = sheetButtons_[0];
  const int width = 8 * static_cast<int>(first->text().toUtf8().size());
  first->setGeometry(0, 0, width, kButtonRowHeight);
  for (std::size_t i = 1; i < sheetButtons_.size(); ++i) {
    const QPushButton* prev = sheetButtons_[i - 1];
    sheetButtons_[i]->move(prev->x() + prev->width() + 3, 0);
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (FormClose())
    event->accept();
  else
    event->ignore();
}

bool MainWindow::FormClose() {
  const auto failures = SaveSheetsQuietly();
  if (!failures.empty()) {
    std::string text = "Beim Speichern ist ein Fehler aufgetreten:\n";
    for (const auto& f : failures) text += f.reason + "\n";
    text += "\nTrotzdem beenden? Was nicht gespeichert werden konnte, geht dann verloren.";
    if (!dialogs_->Question("Achtung!", text, false)) return false;
  }
  store_.RememberLastSeen();
  StoreRememberedValues();
  return true;
}

std::vector<SheetStore::SaveFailure> MainWindow::SaveSheetsQuietly() {
  Panel2->hide();
  store_.folder().EnsureExists();
  if (lockKeeper_) lockKeeper_();
  const int current = store_.current();
  const SheetStore::SaveResult result = store_.SaveAllEditorText(SynEdit1->TextView());
  ApplyHints();
  // A journal goes only once its sheet is safely on disk.
  for (const int n : result.onDisk) {
    if (n == current)
      journal_->Saved(true, SavedSheetFile(n), SheetFileNow(n));
    else
      QFile::remove(QString::fromStdString(JournalPath(store_.folder().folder(), n, runId_)));
  }
  if (std::find(result.adopted.begin(), result.adopted.end(), current) != result.adopted.end()) {
    // Another program changed the shown sheet and Kladdo did not: show its text.
    const int line = SynEdit1->CaretLine();
    ShowSheet(current);
    SynEdit1->SetCaret(line, 1);
  }
  if (result.failures.empty()) {
    recovery_.RemoveOwn();
    spare_.RemoveOwn();
    SynEdit1->MarkSaved();
  } else {
    // What could not be saved stays on disk at least as a recovery copy,
    // in the state folder when the data folder takes nothing more.
    for (const auto& f : result.failures)
      if (!recovery_.Write(f.sheet, store_.buffer(f.sheet)).empty()) spare_.Write(f.sheet, store_.buffer(f.sheet));
  }
  TellAboutConflicts(result.conflicts);
  WatchDataFolder();
  return result.failures;
}

bool MainWindow::SaveAllSheets() {
  const auto failures = SaveSheetsQuietly();
  ReportSaveFailures(failures);
  return failures.empty();
}

void MainWindow::SaveForShutdown() {
  SaveSheetsQuietly();
  store_.RememberLastSeen();
  StoreRememberedValues();
}

std::string MainWindow::PortableFolder() const {
  const QFileInfo exe(QString::fromStdString(env_.executablePath));
  return exe.absolutePath().toStdString() + "/" + DataFolder::kFolderName;
}

void MainWindow::TakeOverPortableSheets() {
  // The user's own sheets beside the program, on a medium Kladdo cannot
  // write: they move along into the folder it writes to.
  if (!store_.folder().isFallback() || !QFileInfo(QString::fromStdString(PortableFolder())).isDir()) return;
  takenOver_ = TakeOverSheets(PortableFolder(), store_, [this](int sheet, std::string_view bytes) {
    const SheetHistory::Kept kept = history_.Keep(sheet, bytes);
    return SheetStore::Kept{kept.path, kept.error};
  });
}

namespace {
std::string Letters(const std::vector<int>& sheets) {
  std::string out;
  for (const int n : sheets) out += (out.empty() ? "\"" : ", \"") + SheetStore::Letter(n) + "\"";
  return out;
}
}  // namespace

void MainWindow::TellAboutFallbackFolder() {
  const QString portable = QString::fromStdString(PortableFolder());
  const QFileInfo exe(QString::fromStdString(env_.executablePath));
  if (!store_.folder().isFallback()) {
    // Beside the program again: newer sheets may wait in the user's folder.
    const std::string user = env_.dataHome + "/kladdo/" + DataFolder::kFolderName;
    const std::vector<int> newer = NewerSheetsIn(user, store_);
    if (!newer.empty())
      dialogs_->Message("In \"" + user + "\" liegen neuere Fassungen der Datenblätter " + Letters(newer) +
                        " als hier in \"" + store_.folder().folder() +
                        "\".\nKladdo zeigt die Datenblätter von hier; die neueren Texte können Sie dort öffnen.");
    return;
  }
  // A system-wide install has no folder beside it: nothing to tell then.
  if (!QFileInfo::exists(portable)) return;
  if (IsBuildTree(exe.absolutePath().toStdString())) {
    // Sheets of an earlier start from the build folder: say once where they are.
    if (QFileInfo::exists(QString::fromStdString(store_.SheetFilePath(1)))) return;
    dialogs_->Message("Kladdo läuft aus seinem Build-Ordner und speichert die Datenblätter deshalb in \"" +
                      store_.folder().folder() + "\", wo ein neuer Build sie nicht löscht.\nDatenblätter eines "
                      "früheren Starts liegen noch in \"" + portable.toStdString() + "\".");
    return;
  }
  // Built by appending: GCC 12 misreads "\"" + text as an overlapping copy.
  std::string what = QFileInfo(portable).isDir() ? "Der Ordner \"" : "\"";
  what += portable.toStdString();
  what += QFileInfo(portable).isDir() ? "\" kann nicht beschrieben werden." : "\" ist eine Datei, kein Ordner.";
  what += "\nDie Datenblätter werden deshalb in \"" + store_.folder().folder() + "\" gespeichert.";
  if (!takenOver_.empty())
    what += "\n\nDie Datenblätter " + Letters(takenOver_) + " wurden von dort hierher kopiert; was sie hier "
            "ersetzt haben, liegt unter \"Frühere Fassungen …\".";
  dialogs_->Message(what);
}

void MainWindow::ReportSaveFailures(const std::vector<SheetStore::SaveFailure>& failures) {
  if (failures.empty()) {
    failuresShown_.clear();  // a failure that comes back later is told again
    return;
  }
  // Each kind of failure is told when it first happens, not at every switch.
  bool news = false;
  for (const auto& f : failures) news = failuresShown_.insert(std::to_string(f.sheet) + f.reason).second || news;
  if (!news) return;
  std::string text = "Nicht alle Datenblätter konnten gespeichert werden:\n";
  for (const auto& f : failures) text += "Datenblatt " + SheetStore::Letter(f.sheet) + ": " + f.reason + "\n";
  text += "\nDer Text bleibt im Programm; beim nächsten Wechsel des Datenblatts wird erneut gespeichert.";
  dialogs_->Message(text, Dialogs::Style::Error);
}

void MainWindow::UpdateSheetHints() {
  store_.UpdateSheetHints();
  ApplyHints();
}

void MainWindow::ApplyHints() {
  // The sheet's hint, and below it the key that shows the sheet.
  for (int n = 1; n <= SheetStore::kSheetCount; ++n)
    sheetButton(n)->setToolTip(QString::fromStdString(store_.hint(n)) + QLatin1Char('\n') +
                               SheetKey(n).toString(QKeySequence::NativeText));
}

void MainWindow::MarkCurrentSheet() {
  for (int n = 1; n <= SheetStore::kSheetCount; ++n)
    sheetButton(n)->setText(QString::fromStdString(SheetStore::Caption(n, store_.current())));
}

void MainWindow::OpenFromSecondStart(const std::string& path) {
  // An open box or question is answered first.
  if (firstPaint_ || QApplication::activeModalWidget()) {
    QTimer::singleShot(200, this, [this, path] { OpenFromSecondStart(path); });
    return;
  }
  SheetButtonClick(1);  // sheet a, everything saved: as at a start
  env_.arguments = {path};
  LoadCommandLineFile();
  showNormal();
  raise();
  activateWindow();
}

void MainWindow::SheetButtonClick(int sheet) {
  SaveAllSheets();
  store_.setCurrent(sheet);
  ShowSheet(sheet);
  MarkCurrentSheet();
}

QPoint MainWindow::HelpMenuPosition() const { return QPoint(x() + B_hilfe->x(), y() + 40); }

void MainWindow::B_hilfeClick() { PopupMenu2->popup(HelpMenuPosition()); }

}  // namespace kladdo
