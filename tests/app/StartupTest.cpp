// SPDX-License-Identifier: GPL-3.0-or-later
// The window's life: first start, loading the sheets, the caption, the first
// paint, the layout, closing.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "app/CalculatorPanel.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

using StartupTest = AppFixture;

TEST_F(StartupTest, FirstStartCreatesFolderAndClosingWritesTenEmptyFiles) {
  // The folder must be absent beforehand, or its presence after Start would prove nothing about
  // who created it.
  ASSERT_FALSE(FileExists(DataDir()));
  MainWindow& w = Start();
  EXPECT_TRUE(QFileInfo(QString::fromStdString(DataDir())).isDir());
  EXPECT_EQ(w.editor()->Text(), "");
  for (int n = 1; n <= 10; ++n) {
    EXPECT_TRUE(w.sheets().isEmpty(n));
    EXPECT_EQ(Hint(n).toStdString(), "Zeige Formular " + SheetStore::Letter(n));
  }
  // Closing saves all sheets, also when nothing was typed. No message may appear, since a missing
  // folder is normal at a first start.
  EXPECT_TRUE(Close());
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(SheetFile(n), "") << "sheet " << n;
  EXPECT_TRUE(dialogs_->messages.empty());
}

TEST_F(StartupTest, LoadsPresentSheetsAndLeavesAMissingOneEmpty) {
  for (int n = 1; n <= 10; ++n)
    if (n != 3) PutSheet(n, "Blatt " + std::to_string(n) + "\r\nzweite Zeile\r\n");
  MainWindow& w = Start();
  // The stored text ends with CR LF, but the editor shows two lines and no empty third one: a line
  // end closes its line and does not open another.
  EXPECT_EQ(w.editor()->Text(), "Blatt 1\nzweite Zeile");
  EXPECT_TRUE(w.sheets().isEmpty(3));
  EXPECT_EQ(w.sheets().buffer(7), (Lines{"Blatt 7", "zweite Zeile"}));
  EXPECT_EQ(Hint(7), QStringLiteral("Blatt 7"));
  EXPECT_EQ(Hint(3), QStringLiteral("Zeige Formular c"));
}

TEST_F(StartupTest, ForeignLineEndsAreReadAndStayUntilTheTextChanges) {
  PutSheet(2, "eins\nzwei\n");      // LF only
  PutSheet(5, "eins\rzwei\r");      // CR only
  PutSheet(6, "eins\r\nzwei");      // last line without a line end
  PutSheet(7, "eins\n\r\nzwei\r");  // mixed
  MainWindow& w = Start();
  EXPECT_EQ(w.sheets().buffer(2), (Lines{"eins", "zwei"}));
  EXPECT_EQ(w.sheets().buffer(5), (Lines{"eins", "zwei"}));
  EXPECT_EQ(w.sheets().buffer(6), (Lines{"eins", "zwei"}));
  // The LF ends "eins", the CR LF ends an empty line and the last CR ends "zwei", which makes
  // three lines. Taking CR and LF apart here would give a fourth.
  EXPECT_EQ(w.sheets().buffer(7), (Lines{"eins", "", "zwei"}));
  ClickSheet(2);
  // The text goes in front of "eins". Its LF and the two LFs from the file all come out as CR LF,
  // because a changed sheet is written anew as a whole.
  Type("null\n");
  ASSERT_TRUE(Close());
  EXPECT_EQ(SheetFile(2), "null\r\neins\r\nzwei\r\n") << "a changed text is written with CR LF";
  // The others did not change: their bytes stay, whatever their line ends.
  EXPECT_EQ(SheetFile(5), "eins\rzwei\r");
  EXPECT_EQ(SheetFile(6), "eins\r\nzwei");
  EXPECT_EQ(SheetFile(7), "eins\n\r\nzwei\r");
}

TEST_F(StartupTest, CaptionIsTheStartTimeInTheLocalesLanguage) {
  MainWindow& w = Start();
  // A fixed text can be expected because the start time does not come from the running clock here.
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Samstag 14.12.2024         09:05:07"));
}

TEST_F(StartupTest, CaptionWeekdayIsGermanUnderAnyLocaleTheTimeKeepsTheLocalesSeparator) {
  const QDateTime saturday(QDate(2024, 12, 14), QTime(9, 5, 7));
  // American English would normally give an English weekday and a 12-hour time with AM or PM.
  // Neither may show: the weekday stays German and the hour keeps two digits of a 24-hour clock.
  EXPECT_EQ(StartCaption(saturday, QLocale(QLocale::English, QLocale::UnitedStates)),
            "Samstag 14.12.2024         09:05:07");
  EXPECT_EQ(StartCaption(saturday, QLocale::c()), "Samstag 14.12.2024         09:05:07");
  // Finnish separates hours and minutes with a full stop.
  EXPECT_EQ(StartCaption(QDateTime(QDate(2025, 1, 1), QTime(23, 59, 0)), QLocale(QLocale::Finnish, QLocale::Finland)),
            "Mittwoch 01.01.2025         23.59.00");
}

TEST_F(StartupTest, CaptionIsExactlyTheStartTimeUnderAnyLocale) {
  // The locale has to be set before Start, since the caption is compared as the window comes up
  // with it.
  env_.locale = QLocale::c();
  MainWindow& w = Start();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Samstag 14.12.2024         09:05:07"));
}

TEST_F(StartupTest, TheWindowHasKladdosIconInEverySize) {
  MainWindow& w = Start();
  const QList<QSize> sizes = w.windowIcon().availableSizes();
  for (const int size : {16, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  // The note pad of the shipped drawing: its yellow page and red binding.
  const QImage image = w.windowIcon().pixmap(QSize(128, 128)).toImage();
  // The two points sampled below belong to a drawing of 128 by 128 pixels. An image of another
  // size would put them on other parts of the picture, so the test stops here in that case.
  ASSERT_EQ(image.size(), QSize(128, 128));
  EXPECT_EQ(image.pixelColor(40, 100), QColor(0xff, 0xf3, 0xa8));
  EXPECT_EQ(image.pixelColor(60, 20), QColor(0xd9, 0x53, 0x4f));
}

TEST_F(StartupTest, FirstPaintLaysOutTheButtonsOnceAndLaterPaintsChangeNothing) {
  MainWindow& w = Start();
  // The first button is 32 wide and the others 30, with gaps of 3 between them. Button 2 therefore
  // starts at 35 and each later one 33 further right: button 5 is at 35 + 3 * 33 = 134.
  const std::vector<int> lefts = {0, 35, 68, 101, 134, 167, 200, 233, 266, 299};
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(w.sheetButton(n)->x(), lefts[static_cast<std::size_t>(n - 1)]) << "B" << n;
    EXPECT_EQ(w.sheetButton(n)->width(), n == 1 ? 32 : 30) << "B" << n;
    EXPECT_EQ(w.sheetButton(n)->height(), 20);
  }
  EXPECT_EQ(w.helpButton()->x(), 352);
  EXPECT_EQ(w.sheetButton(1)->text(), QStringLiteral("a→"));

  Type("hallo");
  ClickSheet(4);
  // The window leaves its starting place so that a paint which positioned it again would be
  // noticed. The same goes for the sheet change above: a repeated first paint could bring back
  // sheet a or its arrow.
  w.move(w.x() + 13, w.y() + 7);
  QCoreApplication::processEvents();
  const QPoint pos = w.pos();
  // repaint() paints at once, whereas update() would only queue it. The events are processed
  // afterwards because work started by a paint may itself be queued.
  w.editor()->viewport()->repaint();
  QCoreApplication::processEvents();  // let any queued work run
  QCoreApplication::processEvents();
  EXPECT_EQ(w.currentSheet(), 4);
  EXPECT_EQ(w.sheetButton(4)->text(), QStringLiteral("d→"));
  EXPECT_EQ(w.sheetButton(2)->x(), 35);
  EXPECT_EQ(w.pos(), pos);
  EXPECT_EQ(w.sheets().buffer(1), Lines{"hallo"});
}

TEST_F(StartupTest, LayoutFocusAndPanelAnchor) {
  MainWindow& w = Start();
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // The window system gives the focus some time after the window is shown, so it is waited for and
  // not read at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
  EXPECT_EQ(w.size(), QSize(876, 587));
  // The editor starts below the button row of 20 and fills the rest of the window: 587 - 20 = 567.
  EXPECT_EQ(w.editor()->geometry(), QRect(0, 20, 876, 567));
  EXPECT_FALSE(w.calculatorPanel()->isVisible());
  EXPECT_EQ(w.calculatorPanel()->geometry(), QRect(512, 24, 346, 146));
  w.resize(1000, 600);
  // The panel keeps its distance to the right edge, not to the left one. At the start it ends at
  // 512 + 346 = 858, which is 876 - 18; at a width of 1000 it must end at 982.
  EXPECT_EQ(w.calculatorPanel()->x() + w.calculatorPanel()->width(), 1000 - 18);
  EXPECT_EQ(w.editor()->geometry(), QRect(0, 20, 1000, 580));
  EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("buttonRow"))->geometry(), QRect(0, 0, 1000, 20));
  EXPECT_FALSE(w.editor()->GutterVisible());

  // This finds a widget by its object name and returns the widget, not its text. The callers cast
  // it to its class to read the text, so renaming a widget in the panel breaks these lines.
  auto text = [&](const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name)); };
  // The text with its access letter ("&") shows as it stands.
  EXPECT_EQ(qobject_cast<QPushButton*>(text("insertSum"))->text().remove(QLatin1Char('&')),
            QStringLiteral("Summe einügen"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(text("value"))->text(), QStringLiteral("0"));
  EXPECT_EQ(qobject_cast<QLabel*>(text("calculatorHint"))->text(),
            QStringLiteral("Bei Klick auf \"+\" wird Wert in aktueller Zeile addiert"));
}

TEST_F(StartupTest, MenusHoldEveryItemInOrder) {
  MainWindow& w = Start();
  // An item becomes "name=caption", with "@shortcut" added if it has one, as in
  // "search=Suchen@Ctrl+F". One comparison of the lists thus covers names, captions, shortcuts and
  // order.
  auto describe = [](QMenu* menu) {
    std::vector<std::string> items;
    for (QAction* a : menu->actions()) {
      // What the menu shows: the caption without its access-letter mark.
      std::string s = a->objectName().toStdString() + "=" + QString(a->text()).remove(QLatin1Char('&')).toStdString();
      if (!a->shortcut().isEmpty()) s += "@" + a->shortcut().toString().toStdString();
      items.push_back(s);
    }
    return items;
  };
  EXPECT_EQ(describe(w.editorMenu()),
            (std::vector<std::string>{"openFile=Datei öffnen", "saveAs=Speichern als ...@Ctrl+S",
                                      "standardPlace=Standartposition und -größe", "fontMenu=Schrift",
                                      "insertLeadingSpace=Leerstelle am Anfang jeder Zeile einfügen",
                                      "removeLeadingSpace=Leerstelle am Anfang jeder Zeile entfernen",
                                      "search=Suchen@Ctrl+F", "searchAll=In allen Blättern suchen …@Ctrl+Shift+F",
                                      "wrapLongLines=Überlange Zeilen umbrechen",
                                      "lineNumbers=Zeilennummern (nicht) anzeigen", "showReminders=Zeige Termine",
                                      "openCalculator=Addieren", "earlierVersions=Frühere Fassungen …"}));
  // The submenu hangs on the item at index 3, "fontMenu" in the list above. An item put in front
  // of it moves this index.
  QMenu* font = w.editorMenu()->actions()[3]->menu();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(describe(font), (std::vector<std::string>{"fontLarger=größer", "fontSmaller=kleiner"}));
  std::vector<std::string> help = describe(w.helpMenu());
  // The separator is an action too and counts as one of the seven. The check is an ASSERT because
  // the lines below use fixed indexes up to 6.
  ASSERT_EQ(help.size(), 7u);
  EXPECT_EQ(help[0], "about=Über ...");
  // Only the name with its "=" is compared here and in the next line, 9 and 7 characters long, so
  // these two captions may change freely.
  EXPECT_EQ(help[1].substr(0, 9), "homePage=");
  EXPECT_EQ(help[2].substr(0, 7), "manual=");
  EXPECT_EQ(help[3], "sampleBirthdays=Beispiel Geburtstagskalender");
  EXPECT_EQ(help[4], "sampleAmounts=Beispiel aufaddieren");
  EXPECT_TRUE(w.helpMenu()->actions()[5]->isSeparator());
  EXPECT_EQ(help[6], "showBackup=Versehentlich überschriebene Datei wieder zeigen");
}

TEST_F(StartupTest, ShortcutsReachTheirItemsWhileTheEditorHasTheFocus) {
  MainWindow& w = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
  QAction* save = w.findChild<QAction*>(QStringLiteral("saveAs"));
  QAction* search = w.findChild<QAction*>(QStringLiteral("search"));
  int saves = 0, searches = 0;
  QObject::connect(save, &QAction::triggered, [&] { ++saves; });
  QObject::connect(search, &QAction::triggered, [&] { ++searches; });
  // Both items open a dialog, and an empty answer stands for cancelling it. The answers have to be
  // queued before the keys are pressed, because the dialogs ask for them while the key press is
  // being handled.
  dialogs_->saveAnswers.push_back(std::nullopt);
  dialogs_->inputAnswers.push_back(std::nullopt);
  QTest::keyClick(w.editor(), Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(w.editor(), Qt::Key_F, Qt::ControlModifier);
  // Exactly one trigger is expected for each key, so a shortcut bound twice or swallowed by the
  // editor shows up. The empty text below shows that the keys did not type anything either.
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(w.editor()->Text(), "");
}

TEST_F(StartupTest, DataFolderIsBesideTheExecutableWhateverTheWorkingFolder) {
  QTemporaryDir elsewhere;
  const QString before = QDir::currentPath();
  // The working folder changes before Start, so a data folder given by a relative path would be
  // created in the temporary folder. It belongs to the whole process and is therefore set back
  // before the results are checked, or later tests would run in a folder that is gone.
  QDir::setCurrent(elsewhere.path());
  Start();
  Type("x");
  EXPECT_TRUE(Close());
  QDir::setCurrent(before);
  EXPECT_EQ(SheetFile(1), "x\r\n");
  EXPECT_FALSE(FileExists(elsewhere.path().toStdString() + "/datenblatt"));
}

}  // namespace
}  // namespace kladdo::testing
