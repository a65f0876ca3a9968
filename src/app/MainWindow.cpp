#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/CalculatorPanel.h"
#include "platform/Application.h"
#include "platform/QtDialogs.h"
#include "platform/TextEditor.h"
#include "sheets/FreeSheet.h"

namespace kladdo {

MainWindow::MainWindow(Environment env, QWidget* parent)
    : QWidget(parent),
      env_(std::move(env)),
      dialogs_(env_.dialogs ? env_.dialogs : std::make_shared<QtDialogs>(this)),
      store_(DataFolder::Choose(env_.executablePath, env_.dataHome)),
      settings_([this] { return store_.folder().SettingsFilePath(); }),
      recovery_(store_.folder(), NewRunId()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Kladdo"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowIcon(ProgramIcon());
  resize(kDesignedWidth, kDesignedHeight);
  BuildLayout();
  BuildMenus();
  BuildKeys();
  recoveryTimer_ = new QTimer(this);
  recoveryTimer_->setSingleShot(true);
  recoveryTimer_->setInterval(env_.recoveryDelayMs);
  connect(recoveryTimer_, &QTimer::timeout, this, &MainWindow::WriteRecovery);
  connect(SynEdit1, &QsciScintilla::textChanged, recoveryTimer_, qOverload<>(&QTimer::start));
  CentreOnScreen();
  FormCreate();
}

MainWindow::~MainWindow() = default;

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
  store_.LoadAll();
  SynEdit1->SetLines(store_.buffer(1));
  UpdateSheetHints();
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
  SynEdit1->SetLines(store_.buffer(1));
  LoadCommandLineFile();
  RestoreRememberedValues();
  firstPaint_ = false;
  LayoutSheetButtons();
  TellAboutFallbackFolder();
  OfferRecovery();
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
  StoreRememberedValues();
  return true;
}

std::vector<SheetStore::SaveFailure> MainWindow::SaveSheetsQuietly() {
  Panel2->hide();
  recoveryTimer_->stop();
  const auto failures = store_.SaveAll(SynEdit1->GetLines());
  ApplyHints();
  // The recovery copy goes only once the sheets are safely on disk.
  if (failures.empty()) {
    recovery_.RemoveOwn();
    SynEdit1->MarkSaved();
  } else {
    // What could not be saved stays on disk at least as a recovery copy.
    for (const auto& f : failures) recovery_.Write(f.sheet, store_.buffer(f.sheet));
  }
  return failures;
}

bool MainWindow::SaveAllSheets() {
  const auto failures = SaveSheetsQuietly();
  ReportSaveFailures(failures);
  return failures.empty();
}

void MainWindow::SaveForShutdown() {
  SaveSheetsQuietly();
  StoreRememberedValues();
}

void MainWindow::WriteRecovery() {
  if (firstPaint_) return;
  const Lines lines = SynEdit1->GetLines();
  if (lines == store_.buffer(store_.current())) return;  // nothing typed since the last save
  recovery_.Write(store_.current(), lines);
}

void MainWindow::TellAboutFallbackFolder() {
  if (!store_.folder().isFallback()) return;
  const QFileInfo exe(QString::fromStdString(env_.executablePath));
  const QString portable = exe.absolutePath() + QStringLiteral("/") + QString::fromLatin1(DataFolder::kFolderName);
  // A system-wide install has no folder beside it: nothing to tell then.
  if (!QFileInfo::exists(portable)) return;
  dialogs_->Message("Der Ordner \"" + portable.toStdString() +
                    "\" kann nicht beschrieben werden.\nDie Datenblätter werden deshalb in \"" +
                    store_.folder().folder() + "\" gespeichert.");
}

void MainWindow::OfferRecovery() {
  for (const auto& left : recovery_.FindLeftOvers()) {
    const std::string when = QFileInfo(QString::fromStdString(left.path))
                                 .lastModified()
                                 .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                 .toStdString();
    const std::string question =
        "Kladdo wurde zuletzt nicht ordentlich beendet.\n\nFür Datenblatt \"" + SheetStore::Letter(left.sheet) +
        "\" gibt es Text vom " + when + ", der nicht mehr gespeichert wurde.\n\nSoll er wiederhergestellt werden? "
        "Der bisherige Text des Datenblatts kommt dann in die Sicherung (\"Versehentlich überschriebene Datei "
        "wieder zeigen\").\n\n\"Nein\" behält den Text für später.";
    if (!dialogs_->Question("Wiederherstellung", question)) continue;
    Lines recovered;
    std::string error;
    if (!LoadLines(left.path, recovered, error)) {
      dialogs_->Message(error, Dialogs::Style::Error);
      continue;
    }
    const Lines& before = left.sheet == store_.current() ? SynEdit1->GetLines() : store_.buffer(left.sheet);
    if (!IsBlank(before) && before != recovered && !KeepBackupOrSay(before)) continue;
    if (left.sheet == store_.current())
      SynEdit1->SetLines(recovered);
    else
      store_.setBuffer(left.sheet, recovered);
    if (SaveAllSheets()) QFile::remove(QString::fromStdString(left.path));
  }
}

void MainWindow::ReportSaveFailures(const std::vector<SheetStore::SaveFailure>& failures) {
  if (failures.empty()) {
    saveFailureShown_ = false;
    return;
  }
  if (saveFailureShown_) return;  // told once until saving works again
  saveFailureShown_ = true;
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

void MainWindow::SheetButtonClick(int sheet) {
  SaveAllSheets();
  store_.setCurrent(sheet);
  SynEdit1->SetLines(store_.buffer(sheet));
  MarkCurrentSheet();
}

QPoint MainWindow::HelpMenuPosition() const { return QPoint(x() + B_hilfe->x(), y() + 40); }

void MainWindow::B_hilfeClick() { PopupMenu2->popup(HelpMenuPosition()); }

}  // namespace kladdo
