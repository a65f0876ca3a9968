// Qt's own texts in the boxes the program opens are German, whatever the
// locale: this runs once under LANG=C and once under LANG=de_DE.UTF-8 and
// reads the texts from the real widgets.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <functional>

#include "AppFixture.h"
#include "ModalBox.h"
#include "platform/Application.h"
#include "platform/QtDialogs.h"

namespace kladdo::testing {
namespace {

// Opens the program's real boxes and compares the texts in their widgets with the German ones
// expected, refusing a list of English ones. ReadModal runs an opener, copies title and texts into
// a Seen while the box is open, and hands it back for ExpectGerman to judge once the box is gone.
// Tests that need the live widgets call WhileModal themselves. The fixture selects real dialogs
// and the system locale in env_, and whatever a test changes there or puts on disk for the program
// comes before Start.
struct Seen {
  QString title;
  QStringList texts;  // labels, buttons, tool tips, list entries and column heads, without "&"
};

// Runs `open`, which shows a modal box and waits for it, and reads the box's texts.
Seen ReadModal(const std::function<void()>& open) {
  Seen seen;
  const bool shown = WhileModal(open, [&](QDialog& box) {
    seen.title = box.windowTitle();
    const auto add = [&](const QString& text) {
      // A "&" only marks the access key, so "&Ja" has to count as "Ja". The text is copied first
      // because remove works in place.
      if (!text.isEmpty()) seen.texts << QString(text).remove(QLatin1Char('&'));
    };
    // findChildren searches all levels below the box, so labels inside nested panels are read too.
    for (const QLabel* l : box.findChildren<QLabel*>()) add(l->text());
    // Buttons that show only an icon carry their wording in the tool tip, so both are read; add
    // skips whichever is empty.
    for (const QAbstractButton* b : box.findChildren<QAbstractButton*>()) {
      add(b->text());
      add(b->toolTip());
    }
    for (const QComboBox* c : box.findChildren<QComboBox*>())
      for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
    for (const QTreeView* v : box.findChildren<QTreeView*>())
      for (int i = 0; i < v->model()->columnCount(); ++i) add(v->model()->headerData(i, Qt::Horizontal).toString());
  });
  // ASSERT cannot be used in a function that returns a value. If no box came up, Seen stays empty
  // and the caller's checks for expected texts fail as well.
  EXPECT_TRUE(shown) << "no box was shown";
  return seen;
}

// English words Qt uses in these boxes; none may show.
const QStringList kEnglish = {"Yes",           "No",          "OK ",      "Cancel",           "Open",
                              "Save",          "Save As",     "Look in:", "File name:",       "Files of type:",
                              "All Files (*)", "Back",        "Forward",  "Parent Directory", "Create New Folder",
                              "List View",     "Detail View", "Size",     "Date Modified",    "Type"};

// contains compares whole entries, so an expected text must be complete, with its colon:
// "Dateiname" would not match "Dateiname:". "Name" cannot go into the English list, because the
// German dialogs use the same word.
void ExpectGerman(const Seen& seen, const QStringList& expected) {
  for (const QString& text : expected)
    EXPECT_TRUE(seen.texts.contains(text)) << text.toStdString() << " in " << seen.texts.join(" | ").toStdString();
  for (const QString& text : kEnglish)
    EXPECT_FALSE(seen.texts.contains(text)) << text.toStdString() << " in " << seen.texts.join(" | ").toStdString();
}

// The locale comes from LANG alone, as CTest sets it for each run: what
// would override it goes before the application starts.
[[maybe_unused]] const bool kLocaleFromLangAlone = [] {
  // These variables take precedence over LANG for the categories they cover, so one inherited from
  // the shell would make both runs use the same language. The constant exists only for its
  // initialiser, which runs with the program's other globals.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_TIME", "LANGUAGE"}) unsetenv(name);
  return true;
}();

class GermanTextsTest : public AppFixture {
 protected:
  // Done in the constructor, so that env_ is ready before a test body calls Start.
  GermanTextsTest() {
    env_.dialogs = nullptr;  // the real boxes
    env_.locale = QLocale::system();
  }
};

// Guards the other tests: if LANG had no effect, both runs would check the same locale and still
// pass. A value that starts with "de" must give German and any other must give the C locale.
TEST_F(GermanTextsTest, RunsUnderTheLocaleItWasStartedWith) {
  // getenv returns null for an unset variable, from which no std::string may be built; the empty
  // text then fails the assertion below.
  const std::string lang = std::getenv("LANG") ? std::getenv("LANG") : "";
  ASSERT_FALSE(lang.empty());
  EXPECT_EQ(QLocale::system().language(), lang.rfind("de", 0) == 0 ? QLocale::German : QLocale::C) << lang;
}

TEST_F(GermanTextsTest, QtsTranslationsAreInstalledAndLoaded) {
  EXPECT_TRUE(LoadGermanQtTexts());
  // "Strg" comes from Qt's translation, so this shows that the texts are in use and not merely
  // that loading reported success.
  EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText), QStringLiteral("Strg+S"));
}

TEST_F(GermanTextsTest, QuestionBoxAnswersJaOrNein) {
  MainWindow& w = Start();
  QtDialogs dialogs(&w);
  // The reader presses no button, so the box ends without a "Ja" and Question has to return false.
  // That check sits inside the opener because Question returns only after the box has closed.
  const Seen seen = ReadModal([&] {
    EXPECT_FALSE(
        dialogs.Question("Wiederherstellung", "Soll er wiederhergestellt werden?\n\n\"Nein\" behält den Text.", true));
  });
  EXPECT_EQ(seen.title, QStringLiteral("Wiederherstellung"));
  ExpectGerman(seen, {"Ja", "Nein"});
}

TEST_F(GermanTextsTest, SearchBoxHasItsOwnTitleAndGermanButtons) {
  Start();
  const Seen seen = ReadModal([&] { Trigger("search"); });
  EXPECT_EQ(seen.title, QStringLiteral("Suchtext")) << "nothing appended to the title";
  ExpectGerman(seen, {"Geben Sie den Suchtext ein", "OK", "Abbrechen"});
}

TEST_F(GermanTextsTest, OpenAndSaveDialogsAreGerman) {
  Start();
  // Both dialogs share these texts and differ in title and accept button, which are added below.
  // They can be read only because the dialogs are built from Qt widgets; a native file dialog
  // would have no such children.
  const QStringList common = {
      "Suchen in:", "Dateiname:", "Dateien des Typs:", "Alle Dateien (*)", "Abbrechen", "Zurück",
      "Name",       "Größe",      "Änderungsdatum"};
  const Seen open = ReadModal([&] { Trigger("openFile"); });
  EXPECT_EQ(open.title, QStringLiteral("Öffnen"));
  ExpectGerman(open, common + QStringList{"Öffnen"});
  const Seen save = ReadModal([&] { Trigger("saveAs"); });
  EXPECT_EQ(save.title, QStringLiteral("Speichern unter"));
  ExpectGerman(save, common + QStringList{"Speichern"});
}

// The German column titles and the sizes fit their columns, and the dialog
// opens large enough for them.
TEST_F(GermanTextsTest, FileDialogColumnsFitTheirGermanTexts) {
  MainWindow& w = Start();
  const std::string folder = Dir() + "/Ordner mit Dateien";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  // 235 is small enough to show in plain bytes while 123456 goes to a larger unit, so both forms
  // of the size text are measured.
  WriteFile(folder + "/notiz.txt", std::string(235, 'x'));
  WriteFile(folder + "/gross.txt", std::string(123456, 'x'));
  QtDialogs dialogs(&w);
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    EXPECT_TRUE(WhileModal(
        [&] { save ? (void)dialogs.SaveFileName(folder + "/notiz.txt") : (void)dialogs.OpenFileName(folder + "/notiz.txt"); },
        [&](QDialog& box) {
          // "treeView" is the object name inside Qt's own file dialog. The assertion that follows
          // leaves only this callback, before the pointer is used.
          auto* view = box.findChild<QTreeView*>(QStringLiteral("treeView"));
          ASSERT_NE(view, nullptr);
          // The file model fills in the background, so the rows are awaited for up to five
          // seconds. The root index is needed because the model is a tree and the folder is one
          // node in it.
          ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 5000));
          QHeaderView* header = view->header();
          // The sizes come in from the file system after the names, and the
          // columns follow them at the next layout: wait for that.
          const auto misfits = [&] {
            // Collects the titles and cells that are cut off instead of a plain yes or no, so that
            // a failure names them.
            std::vector<std::string> cut;
            for (int column = 0; column < header->count(); ++column) {
              if (header->isSectionHidden(column)) continue;
              const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
              // A section narrower than its size hint cuts off its title. The name column is
              // checked for this alone, since file names can have any length.
              if (header->sectionSize(column) < header->sectionSizeHint(column)) cut.push_back(title.toStdString());
              // The widest text in the column, the size "235 Bytes" among them.
              if (column == 0) continue;
              for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                const QModelIndex cell = view->model()->index(row, column, view->rootIndex());
                if (header->sectionSize(column) < view->sizeHintForIndex(cell).width())
                  cut.push_back(title.toStdString() + ": " + cell.data().toString().toStdString());
              }
            }
            return cut;
          };
          EXPECT_TRUE(QTest::qWaitFor([&] { return misfits().empty(); }, 5000));
          // qWaitFor tells only that the time ran out; comparing once more prints what is still
          // cut off.
          EXPECT_EQ(misfits(), std::vector<std::string>{});
          const QRect screen = box.screen()->availableGeometry();
          // 900 by 560 is required where the screen has room, otherwise nine tenths of it: a
          // screen 800 wide asks for 720.
          EXPECT_GE(box.width(), std::min(900, screen.width() * 9 / 10));
          EXPECT_GE(box.height(), std::min(560, screen.height() * 9 / 10));
        }));
  }
}

TEST_F(GermanTextsTest, AFileThatIsNotThereIsToldInGerman) {
  Start();
  // Declared outside both callbacks, because the labels are gone once the boxes close.
  QString told;
  EXPECT_TRUE(WhileModal([&] { Trigger("openFile"); },
                         [&](QDialog& fileDialog) {
                           auto* name = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                           ASSERT_NE(name, nullptr);
                           // Has to be set before accept runs, which takes the name from this
                           // field. accept is then called by its name through the meta-object, as
                           // QFileDialog declares it protected.
                           name->setText(QStringLiteral("gibt-es-nicht.txt"));
                           // Accepting a missing file opens a box of its own.
                           EXPECT_TRUE(WhileModal([&] { QMetaObject::invokeMethod(&fileDialog, "accept"); },
                                                  [&](QDialog& box) {
                                                    for (const QLabel* l : box.findChildren<QLabel*>())
                                                      told += l->text() + QLatin1Char('|');
                                                  }));
                         }));
  EXPECT_NE(told.indexOf(QStringLiteral("gibt-es-nicht.txt")), -1) << told.toStdString();
  // Searched for within the collected text, because the message also contains the file name and
  // its line breaks are not fixed here.
  EXPECT_NE(told.indexOf(QStringLiteral("Die Datei konnte nicht gefunden werden")), -1)
      << "[" << told.toStdString() << "]";
  EXPECT_EQ(told.indexOf(QStringLiteral("File not found")), -1) << told.toStdString();
}

// NativeText gives the translated key names; the portable form would read "Ctrl+S" under any
// language and prove nothing.
TEST_F(GermanTextsTest, MenuShortCutsReadStrg) {
  MainWindow& w = Start();
  // The menu shows each short cut in its native text.
  EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("saveAs"))->shortcut().toString(QKeySequence::NativeText),
            QStringLiteral("Strg+S"));
  EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("search"))->shortcut().toString(QKeySequence::NativeText),
            QStringLiteral("Strg+F"));
}

TEST_F(GermanTextsTest, CaptionAndReminderWeekdaysAreGerman) {
  // Puts the fixture's own dialogs back, which keep messages in a list that can be read without a
  // box on the screen.
  env_.dialogs = dialogs_;
  // 15.12.2024 is the day after the date in the caption and a Sunday, hence the "So." expected in
  // the reminder. Under LANG=C the system locale would give English day names, so German ones must
  // not depend on it.
  PutSheet(1, "15.12. Oma\r\n");
  MainWindow& w = Start();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Samstag 14.12.2024         09:05:07"));
  Trigger("showReminders");
  // Stops the test here if there is no message, since the next line reads the first entry.
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_NE(dialogs_->messages[0].text.find("So."), std::string::npos) << dialogs_->messages[0].text;
}

}  // namespace
}  // namespace kladdo::testing
