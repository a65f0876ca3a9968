// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/CalculatorPanel.h"
#include "app/Menus.h"
#include "commands/SearchAllCommand.h"
#include "commands/EarlierVersions.h"
#include "commands/FileCommands.h"
#include "commands/HelpCommands.h"
#include "commands/SampleCommands.h"
#include "commands/TextCommands.h"
#include "platform/AccessibleRoles.h"
#include "platform/Application.h"
#include "platform/MenuKey.h"
#include "platform/QtDialogs.h"
#include "platform/TextEditor.h"
#include "session/SheetSession.h"
#include "session/StartSequence.h"
#include "settings/RememberedValues.h"

namespace kladdo {

MainWindow::MainWindow(Environment env, QWidget* parent)
    : QWidget(parent),
      env_(std::move(env)),
      dialogs_(env_.dialogs ? env_.dialogs : std::make_shared<QtDialogs>(this)) {
  setObjectName(QStringLiteral("mainWindow"));
  // The caption is the start time; a screen reader names the program.
  ShowAsWindow(*this);
  setAccessibleName(QStringLiteral("Kladdo"));
  setWindowTitle(QStringLiteral("Kladdo"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(kDesignedWidth, kDesignedHeight);
  BuildLayout();
  BuildParts();
  BuildMenus();
  BuildKeys();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  setWindowTitle(QString::fromStdString(StartCaption(env_.now(), env_.locale)));
  start_->LoadSheets();
}

MainWindow::~MainWindow() {
  // The journal's last words, while every part is still there to answer a
  // logout that comes meanwhile.
  session_->FlushJournal();
}

void MainWindow::BuildLayout() {
  // Tab order: the editor first, so that it has the focus at start.
  editor_ = new TextEditor(this);
  editor_->setObjectName(QStringLiteral("editor"));
  connect(editor_, &TextEditor::painted, this, [this] {
    if (!firstPaint_ || startScheduled_) return;
    // Run after the paint has finished: the steps may open message boxes.
    startScheduled_ = true;
    QTimer::singleShot(0, this, &MainWindow::StartAfterFirstPaint);
  });

  buttonRow_ = new SheetButtonRow(this);
  calculator_ = new CalculatorPanel(this, *editor_, env_.locale.decimalPoint().toStdString());

  buttonRow_->ChainFocus(editor_, calculator_);
  editor_->setFocus();
}

void MainWindow::BuildParts() {
  session_ = std::make_unique<SheetSession>(env_, *dialogs_, *editor_);
  connect(session_.get(), &SheetSession::aboutToSave, calculator_, &QWidget::hide);
  connect(session_.get(), &SheetSession::currentChanged, buttonRow_, &SheetButtonRow::MarkCurrent);
  connect(session_.get(), &SheetSession::hintsChanged, this, [this] { buttonRow_->ShowHints(sheets()); });
  const SheetSession* session = session_.get();
  remembered_ = std::make_unique<RememberedValues>([session] { return session->store().folder().SettingsFilePath(); },
                                                   [session] { return session->stateFolder(); });
  start_ = std::make_unique<StartSequence>(env_, *dialogs_, *session_, *editor_);
  files_ = std::make_unique<FileCommands>(*dialogs_, *session_, *editor_);
  text_ = std::make_unique<TextCommands>(*dialogs_, *session_, *editor_, remembered_->shared(),
                                         [now = env_.now] { return now().date(); });
  samples_ = std::make_unique<SampleCommands>(*dialogs_, *session_, *editor_, *text_);
  connect(samples_.get(), &SampleCommands::calculatorShown, calculator_, &QWidget::show);
  connect(samples_.get(), &SampleCommands::calculatorWanted, calculator_, &CalculatorPanel::Open);
  help_ = std::make_unique<HelpCommands>(*dialogs_, env_.cacheHome);
  connect(help_.get(), &HelpCommands::browserOpened, this, &QWidget::showMinimized);
  versions_ = std::make_unique<EarlierVersions>(*dialogs_, *session_, *editor_);
  searchAll_ = std::make_unique<SearchAllCommand>(*session_, *editor_, *versions_, *this);

  // A button pressed from the keyboard gives the keyboard back to the text
  // (the help menu to the text once it closes): what is typed next goes there.
  connect(buttonRow_, &SheetButtonRow::sheetClicked, this, [this](int sheet) {
    session_->SwitchTo(sheet);
    editor_->setFocus();
  });
  connect(buttonRow_, &SheetButtonRow::helpClicked, this, [this] {
    editor_->setFocus();
    helpMenu_->popup(HelpMenuPosition());
  });
}

void MainWindow::BuildMenus() {
  TextCommands* text = text_.get();
  editorMenu_ = BuildEditorMenu(
      this, {.openFile = [this] { files_->OpenFile(); }, .saveAs = [this] { files_->SaveAs(); },
             .standardPlace = [this] { MoveToStandardPlace(); },
             .fontLarger = [text] { text->FontLarger(); }, .fontSmaller = [text] { text->FontSmaller(); },
             .insertLeadingSpace = [text] { text->InsertLeadingSpace(); },
             .removeLeadingSpace = [text] { text->RemoveLeadingSpace(); }, .search = [text] { text->Search(); },
             .searchAll = [this] { searchAll_->Open(); },
             .wrapLongLines = [text] { text->WrapLongLines(); },
             .toggleLineNumbers = [text] { text->ToggleLineNumbers(); },
             .showReminders = [text] { text->ShowReminders(); }, .openCalculator = [this] { calculator_->Open(); },
             .earlierVersions = [this] { versions_->Choose(); },
             .lineNumbersShown = [this] { return editor_->GutterVisible(); }});
  menuKeys_ = new EditorMenuKeys(*this, *editor_, *editorMenu_);

  helpMenu_ = BuildHelpMenu(
      this, {.about = [this] { help_->ShowAbout(); }, .homePage = [this] { help_->OpenHomePage(); },
             .manual = [this] { help_->OpenManual(); }, .sampleBirthdays = [this] { samples_->ShowSampleBirthdays(); },
             .sampleAmounts = [this] { samples_->ShowSampleAmounts(); },
             .showBackup = [this] { samples_->ShowBackup(); }});
}

// Keys beyond the editor's table: Alt+1 … Alt+0 for the sheets, Shift+F10
// for the popup menu, Ctrl with the mouse wheel for the font size.
void MainWindow::BuildKeys() {
  for (int n = 1; n <= SheetStore::kSheetCount; ++n) {
    auto* action = new QAction(this);
    action->setObjectName(QStringLiteral("sheetKey%1").arg(n));
    action->setShortcut(SheetButtonRow::SheetKey(n));
    action->setShortcutContext(Qt::WindowShortcut);
    // Exactly what a click on the button does.
    connect(action, &QAction::triggered, sheetButton(n), &QAbstractButton::click);
    addAction(action);
  }
  // Shift+F10 does what the Menu key does.
  auto* menuKey = new QAction(this);
  menuKey->setObjectName(QStringLiteral("menuKey"));
  menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
  menuKey->setShortcutContext(Qt::WindowShortcut);
  connect(menuKey, &QAction::triggered, menuKeys_, &EditorMenuKeys::OpenForFocus);
  addAction(menuKey);
  connect(editor_, &TextEditor::fontSizeStepRequested, this, [this](int steps) { text_->StepFontSize(steps); });
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Escape in the editor closes the calculator as its "Ok" does.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && calculator_->isVisible()) {
    calculator_->Close();
    return;
  }
  // Escape on a button of the row takes the keyboard back to the text.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !editor_->hasFocus()) {
    editor_->setFocus();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutChildren();
}

void MainWindow::LayOutChildren() {
  buttonRow_->setGeometry(0, 0, width(), SheetButtonRow::kHeight);
  editor_->setGeometry(0, SheetButtonRow::kHeight, width(), std::max(0, height() - SheetButtonRow::kHeight));
  calculator_->setGeometry(width() - CalculatorPanel::kRightGap - CalculatorPanel::kWidth, CalculatorPanel::kTop,
                           CalculatorPanel::kWidth, CalculatorPanel::kHeight);
}

void MainWindow::MoveToStandardPlace() {
  const QSize screen = env_.screenSize();
  move(25, 25);
  resize(screen.width() * 7 / 8, screen.height() * 7 / 8);
}

void MainWindow::StartAfterFirstPaint() {
  ShowProgramIcon();
  session_->store().setCurrent(1);
  buttonRow_->MarkCurrent(1);
  // Sheet a came in before the first paint; a big one is not loaded twice.
  if (editor_->ChangedSinceSet()) session_->ShowSheet(1);
  if (!env_.arguments.empty()) files_->LoadCommandLineFile(env_.arguments.front());
  RestoreRememberedValues();
  firstPaint_ = false;
  session_->Begin();
  buttonRow_->FitToCaptions();
  start_->TellAboutFallbackFolder();
  start_->OfferRecovery();
  session_->WatchDataFolder();
  // Once the window is up: many conflict copies must not hold up the start.
  QTimer::singleShot(0, session_.get(), &SheetSession::TakeConflictCopies);
  emit started();
}

void MainWindow::RestoreRememberedValues() {
  const Remembered values =
      remembered_->Read(QRect(pos(), size()), frameGeometry().size() - size(), env_.FreeScreenAreas());
  if (values.place) {
    move(values.place->topLeft());
    resize(values.place->size());
  }
  LayOutChildren();
  if (values.fontSize >= 0) editor_->SetFontSize(values.fontSize);
  files_->setSaveAsPath(values.saveAsPath);
}

void MainWindow::StoreRememberedValues() {
  // Before the first paint nothing was read yet: storing would wipe it.
  if (firstPaint_) return;
  remembered_->Write(QRect(pos(), size()), editor_->width(), editor_->FontSize(), files_->saveAsPath());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!session_->SaveBeforeClosing()) {
    event->ignore();
    return;
  }
  StoreRememberedValues();
  event->accept();
}

void MainWindow::SaveForShutdown() {
  session_->SaveForShutdown();
  StoreRememberedValues();
}

void MainWindow::OpenFromSecondStart(const std::string& path) {
  files_->OpenFromSecondStart(path);
  showNormal();
  raise();
  activateWindow();
}

QPoint MainWindow::HelpMenuPosition() const { return QPoint(x() + helpButton()->x(), y() + 40); }

}  // namespace kladdo
