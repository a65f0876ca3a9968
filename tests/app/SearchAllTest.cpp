// SPDX-License-Identifier: GPL-3.0-or-later
// "In allen Blättern suchen …" through the real window: Ctrl+Shift+F, the
// search text typed, the hits of every sheet and version listed as they
// come, Return or a double click on one going to it as a sheet switch does,
// a version's hit opening "Frühere Fassungen …" on that version.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include "AppFixture.h"
#include "ModalBox.h"
#include "platform/SearchAllWindow.h"
#include "platform/SearchHitList.h"
#include "platform/EditorMarkers.h"
#include "platform/QtDialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

// Byte offsets where a mark of "Suchen" starts.
std::vector<long> MarkStarts(TextEditor& editor) {
  // Walks the text byte by byte and notes a position that is marked while the byte before it is
  // not. Two marks that touch would therefore count as one, and a letter such as ä moves later
  // offsets by two, as the text is UTF-8.
  std::vector<long> starts;
  const auto marked = [&editor](long pos) {
    return editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                static_cast<unsigned long>(editor::kHighlightAllIndicator), pos) != 0;
  };
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  for (long pos = 0; pos < length; ++pos)
    if (marked(pos) && (pos == 0 || !marked(pos - 1))) starts.push_back(pos);
  return starts;
}

// Drives the search window through its widgets, found by object name below the main window. The
// helpers that read them need the window to have been opened first, as they use the found widget
// without a check for null.
class SearchAllTest : public AppFixture {
 protected:
  // Returns null when the shortcut brought up no search window.
  SearchAllWindow* OpenByKey() {
    QTest::keyClick(static_cast<QWidget*>(window_->editor()), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    return window_->findChild<SearchAllWindow*>(QStringLiteral("searchAllWindow"));
  }
  template <typename T>
  T* Find(const char* name) const {
    // findChild looks through the whole tree below the main window and returns null when the name
    // or the type does not match.
    return window_->findChild<T*>(QString::fromLatin1(name));
  }
  QLineEdit* Field() const { return Find<QLineEdit>("searchAllText"); }
  QCheckBox* Versions() const { return Find<QCheckBox>("searchAllVersions"); }
  QListView* List() const { return Find<QListView>("searchAllHits"); }
  QString Status() const { return Find<QLabel>("searchAllStatus")->text(); }

  static void TypeInto(QWidget* target, const QString& text) {
    // Each character is sent as the text of a key event without a real key code, so that umlauts
    // arrive like other letters, whatever the keyboard layout.
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  static void Key(QWidget* target, Qt::Key key) { QTest::keyClick(target, key); }
  static QWidget* Focus() { return QApplication::focusWidget(); }
  // A window comes to the front when the window system says so.
  static bool FocusComesTo(QWidget* widget) {
    // Keeps handling events while it waits and returns as soon as the focus is there; the five
    // seconds are spent in full only on failure.
    return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, 5000);
  }

  // The status once the search has ended.
  QString WaitForTheEnd() const {
    // The search counts as ended once the status no longer begins with "Suche läuft". The first
    // check is made at once, so a new search must already show that text when this is called, or
    // the previous result would be returned. EXPECT is used because ASSERT cannot return from a
    // function with a result.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Status().startsWith(QStringLiteral("Suche läuft")); }, 10000))
        << Status().toStdString();
    return Status();
  }
  // The rows as the list shows them, the hit in brackets.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const QAbstractItemModel* model = List()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      const QModelIndex index = model->index(r, 0);
      QString text = index.data().toString();
      const int start = index.data(SearchHitList::kHitStartRole).toInt();
      // The closing bracket goes in first, since the opening one would shift the hit's end by one.
      // For "a, Zeile 1:  Käse Einkauf" the hit starts at 13 and is 4 long: "]" at 17, then "[" at
      // 13. These are QString positions, where ä counts as one.
      text.insert(start + index.data(SearchHitList::kHitLengthRole).toInt(), QLatin1Char(']'));
      text.insert(start, QLatin1Char('['));
      rows.push_back(text.toStdString());
    }
    return rows;
  }
  // The file name carries what the list shows: b_2024-12-10_08-00-00.txt is listed as sheet b,
  // version of 10.12.2024, 08:00:00.
  void PutVersion(const std::string& name, const std::string& bytes) {
    WriteFile(DataDir() + "/verlauf/" + name, bytes);
  }
};

TEST_F(SearchAllTest, CtrlShiftFListsTheHitsOfEverySheetTheShownOneAsTyped) {
  PutSheet(1, "Einkauf\r\nBrot und Käse\r\n");
  PutSheet(3, "käse\r\n");
  // The last line has no line end and must still be searched. Sheet 10 appears in the list as k,
  // not j.
  PutSheet(10, "x\r\ny\r\nKÄSE am Ende");
  Start();
  Type("Käse ");  // not saved yet
  SearchAllWindow* search = OpenByKey();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->isVisible());
  EXPECT_FALSE(search->isModal());
  EXPECT_EQ(search->parentWidget(), window_.get()) << "stays above the main window";
  EXPECT_EQ(search->windowTitle(), QStringLiteral("In allen Blättern suchen"));
  EXPECT_TRUE(FocusComesTo(Field()));
  TypeInto(Field(), QStringLiteral("käse"));
  EXPECT_EQ(WaitForTheEnd(), QStringLiteral("4 Fundstellen"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a, Zeile 1:  [Käse] Einkauf", "a, Zeile 2:  Brot und [Käse]",
                                              "c, Zeile 1:  [käse]", "k, Zeile 3:  [KÄSE] am Ende"}));
  EXPECT_EQ(window_->currentSheet(), 1) << "nothing switched yet";
  EXPECT_EQ(SheetFile(1), "Einkauf\r\nBrot und Käse\r\n") << "nothing saved yet";
}

// The name becomes part of the test's name; rows and status are what the window must show for the
// search text.
struct ListCase {
  std::string name;
  std::string search;
  std::vector<std::string> rows;
  std::string status;
};

// GoogleTest finds this by the type's namespace and prints the case's name on failure instead of
// the bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class SearchAllListTest : public SearchAllTest, public ::testing::WithParamInterface<ListCase> {};

// The rules of "Suchen": letter case ignored, umlauts too, taken literally,
// also inside words; everything from a sheet shown as text.
TEST_P(SearchAllListTest, ListsWhatTheSearchInOneSheetWouldMark) {
  // The second line looks like HTML, so a list that interpreted its rows would lose the tags.
  PutSheet(1, "Äpfel und Birnen\r\n<b>fett</b> <img src=x>\r\n");
  PutSheet(2, "APFEL\r\näpfel\r\n");
  // Both spellings on one line: a search must pick the right one, and the other must stay unmarked
  // in the same row.
  PutSheet(5, "Apfelkuchen, ÄPFELKUCHEN\r\n");
  Start();
  OpenByKey();
  TypeInto(Field(), QString::fromStdString(GetParam().search));
  EXPECT_EQ(WaitForTheEnd().toStdString(), GetParam().status);
  EXPECT_EQ(Rows(), GetParam().rows);
}

// "ÄPFEL" finds "äpfel" but not "APFEL", and "apfel" the other way round: case is folded, the
// umlaut is not dropped. The function at the end supplies the test names, which must be unique and
// may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchAllListTest,
    ::testing::Values(ListCase{"UmlautsAndCase",
                               "ÄPFEL",
                               {"a, Zeile 1:  [Äpfel] und Birnen", "b, Zeile 2:  [äpfel]",
                                "e, Zeile 1:  Apfelkuchen, [ÄPFEL]KUCHEN"},
                               "3 Fundstellen"},
                      ListCase{"WithoutUmlaut",
                               "apfel",
                               {"b, Zeile 1:  [APFEL]", "e, Zeile 1:  [Apfel]kuchen, ÄPFELKUCHEN"},
                               "2 Fundstellen"},
                      ListCase{"NoHit", "Kakao", {}, "Keine Fundstelle"},
                      ListCase{"MarkupIsText", "<b>", {"a, Zeile 2:  [<b>]fett</b> <img src=x>"}, "1 Fundstelle"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST_F(SearchAllTest, ReturnOnAHitShowsItsSheetWithTheCaretOnItAndEveryHitMarked) {
  PutSheet(1, "Notiz\r\n");
  // The leading tab counts as one byte in the caret positions below, and the list shows it as a
  // space, hence the three spaces after "Zeile 2:".
  PutSheet(3, "erste Zeile\r\n\tzweite mit Kaffee und KAFFEE\r\n");
  Start();
  Type("neu ");
  OpenByKey();
  TypeInto(Field(), QStringLiteral("kaffee"));
  EXPECT_EQ(WaitForTheEnd(), QStringLiteral("2 Fundstellen"));
  // Two hits in one line give two rows, each with its own hit in brackets.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"c, Zeile 2:   zweite mit [Kaffee] und KAFFEE",
                                              "c, Zeile 2:   zweite mit Kaffee und [KAFFEE]"}));
  // Field, check box, list; down to the second hit.
  Key(Field(), Qt::Key_Tab);
  EXPECT_EQ(Focus(), Versions());
  Key(Versions(), Qt::Key_Tab);
  ASSERT_EQ(Focus(), List());
  // One step is enough for the second hit, as the list starts with its first row current.
  Key(List(), Qt::Key_Down);
  Key(List(), Qt::Key_Return);
  TextEditor& editor = *window_->editor();
  EXPECT_EQ(window_->currentSheet(), 3);
  EXPECT_EQ(editor.CaretLine(), 2);
  // Bytes before the second hit in its line: the tab, then "zweite mit Kaffee und " with 22,
  // together 23.
  EXPECT_EQ(editor.CaretByteInLine(), 23);
  // Marked as "Suchen" marks them.
  EXPECT_EQ(editor.HighlightedText(), "kaffee");
  EXPECT_EQ(MarkStarts(editor), (std::vector<long>{24, 35}));
  EXPECT_EQ(SheetFile(1), "neu Notiz\r\n") << "saved as at every switch";
  EXPECT_TRUE(FocusComesTo(&editor));

  // A double click on the first hit; the list still holds both.
  const QPoint first = List()->visualRect(List()->model()->index(0, 0)).center();
  // The mouse events go to the viewport because visualRect gives its rectangle in viewport
  // coordinates.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, first);
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, first);
  EXPECT_EQ(editor.CaretLine(), 2);
  // The first hit follows the tab and "zweite mit ", 1 + 11 = 12 bytes. The caret was at 23
  // before, so the double click has moved it.
  EXPECT_EQ(editor.CaretByteInLine(), 12);
}

TEST_F(SearchAllTest, ASheetChangedDuringTheSearchKeepsItsHitsAndAHitGoesToTheNearestLine) {
  PutSheet(1, "eins\r\nzwei\r\ndrei\r\nvier\r\nZiel\r\n");
  PutSheet(2, "b\r\n");
  Start();
  OpenByKey();
  TypeInto(Field(), QStringLiteral("ziel"));
  // Before the search has reported anything, the sheet loses lines.
  TextEditor& editor = *window_->editor();
  // With everything selected, the typing that follows replaces the whole sheet.
  QTest::keyClick(static_cast<QWidget*>(&editor), Qt::Key_A, Qt::ControlModifier);
  Type("nur\nzwei");
  EXPECT_EQ(WaitForTheEnd(), QStringLiteral("1 Fundstelle"));
  EXPECT_EQ(Rows(), std::vector<std::string>{"a, Zeile 5:  [Ziel]"}) << "the text the search began with";
  Key(List(), Qt::Key_Return);
  EXPECT_EQ(window_->currentSheet(), 1);
  EXPECT_EQ(editor.Text(), "nur\nzwei");
  EXPECT_EQ(editor.CaretLine(), 2) << "the last line there is";
  EXPECT_TRUE(MarkStarts(editor).empty());
}

TEST_F(SearchAllTest, AHitInAVersionOpensEarlierVersionsOnThatVersion) {
  const std::string log = Dir() + "/boxen.log";
  // Takes the place of the fixture's dialogs, so in this test the list of versions is checked
  // through the log file and not through dialogs_. It is set before Start() so that the window
  // begins with it.
  env_.dialogs = std::make_shared<ScriptedDialogs>(log, true);
  PutSheet(1, "Ziel auf a\r\n");
  PutSheet(2, "jetzt\r\n");
  PutVersion("b_2024-12-10_08-00-00.txt", "alter Ziel-Text\r\n");
  // A version without the word, dated between two that have it: it must not get a row.
  PutVersion("b_2024-12-12_08-00-00.txt", "nichts\r\n");
  PutVersion("b_2024-12-13_08-00-00.txt", "zweite Zeile\r\nauch ZIEL\r\n");
  PutVersion("a_2024-12-11_08-00-00.txt", "ziel war hier\r\n");
  Start();
  OpenByKey();
  TypeInto(Field(), QStringLiteral("ziel"));
  EXPECT_EQ(WaitForTheEnd(), QStringLiteral("1 Fundstelle")) << "the versions only when asked";
  Key(Field(), Qt::Key_Tab);
  // Ticking the box starts a new search for the text already in the field.
  Key(Versions(), Qt::Key_Space);
  EXPECT_TRUE(Versions()->isChecked());
  EXPECT_EQ(WaitForTheEnd(), QStringLiteral("4 Fundstellen"));
  // Sheets come first, then the versions from newest to oldest across sheets, which is why a's
  // version stands between the two of b.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a, Zeile 1:  [Ziel] auf a",
                                              "b, Fassung vom 13.12.2024  08:00:00, Zeile 2:  auch [ZIEL]",
                                              "a, Fassung vom 11.12.2024  08:00:00, Zeile 1:  [ziel] war hier",
                                              "b, Fassung vom 10.12.2024  08:00:00, Zeile 1:  alter [Ziel]-Text"}));
  Key(Versions(), Qt::Key_Tab);
  // Three steps down from the first row reach the fourth, the oldest version of b.
  for (int i = 0; i < 3; ++i) Key(List(), Qt::Key_Down);
  Key(List(), Qt::Key_Return);
  EXPECT_EQ(window_->currentSheet(), 2) << "the version's sheet first";
  // The logged date is that of the version the list opened on. It is the oldest of b's three, so
  // opening on the newest would show up here.
  EXPECT_EQ(ReadFile(log), "VERSIONS\nFrühere Fassungen von Datenblatt \"b\"\n10.12.2024  08:00:00\n----\n");
  EXPECT_EQ(window_->editor()->Text(), "jetzt") << "the list was closed without a choice";
}

// A version removed between the search and the Return: the user is told,
// and the list shows what is left.
TEST_F(SearchAllTest, AVersionGoneSinceTheSearchIsSaidAndTheRestListed) {
  PutSheet(1, "jetzt\r\n");
  PutVersion("a_2024-12-10_08-00-00.txt", "alter Ziel-Text\r\n");
  // Has no hit, but is the version that remains to be listed once the other is gone.
  PutVersion("a_2024-12-12_08-00-00.txt", "nichts\r\n");
  Start();
  OpenByKey();
  TypeInto(Field(), QStringLiteral("ziel"));
  Key(Field(), Qt::Key_Tab);
  Key(Versions(), Qt::Key_Space);
  EXPECT_EQ(WaitForTheEnd(), QStringLiteral("1 Fundstelle"));
  // The window still lists the hit; that its file is missing can be noticed no earlier than when
  // the row is opened.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(DataDir() + "/verlauf/a_2024-12-10_08-00-00.txt")));
  dialogs_->versionAnswers.push_back(std::nullopt);  // the list closed without a choice
  Key(Versions(), Qt::Key_Tab);
  Key(List(), Qt::Key_Return);
  const std::vector<std::string> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("gibt es nicht mehr"), std::string::npos) << messages[0];
  ASSERT_EQ(dialogs_->versionLists.size(), 1u);
  // The list is still offered after the message, freshly read: the removed version is not in it.
  ASSERT_EQ(dialogs_->versionLists[0].size(), 1u);
  EXPECT_EQ(dialogs_->versionLists[0][0].firstLine, "nichts");
  EXPECT_EQ(window_->editor()->Text(), "jetzt");
}

// The real list of versions opens on the row asked for, with its preview.
TEST_F(SearchAllTest, TheVersionListOpensOnTheVersionAsked) {
  MainWindow& w = Start();
  // The real dialogs instead of the scripted ones, as the selected row and the preview exist only
  // in the real box.
  QtDialogs dialogs(&w);
  const std::vector<Dialogs::VersionRow> rows = {{"13.12.2024  08:00:00", "neu", "3 Bytes"},
                                                 {"12.12.2024  08:00:00", "mitte", "5 Bytes"},
                                                 {"10.12.2024  08:00:00", "alt", "3 Bytes"}};
  // Builds the text from the row's index, so the preview shows which index the box asked for:
  // index 2 gives "Text alt".
  const auto preview = [&rows](std::size_t i) { return "Text " + rows[i].firstLine; };
  // The call does not return while the box is open, so the checks are handed over to run on the
  // open box.
  EXPECT_TRUE(WhileModal([&] { dialogs.ChooseVersionAt("Frühere Fassungen", rows, preview, 2); },
                         [](QDialog& box) {
                           auto* list = box.findChild<QTreeWidget*>(QStringLiteral("versionList"));
                           ASSERT_NE(list, nullptr);
                           EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 2);
                           EXPECT_EQ(box.findChild<QPlainTextEdit*>(QStringLiteral("versionPreview"))->toPlainText(),
                                     QStringLiteral("Text alt"));
                         }));
  // Without an index the same list must start on its first row, the newest.
  EXPECT_TRUE(WhileModal([&] { dialogs.ChooseVersion("Frühere Fassungen", rows, preview); },
                         [](QDialog& box) {
                           auto* list = box.findChild<QTreeWidget*>(QStringLiteral("versionList"));
                           EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0) << "the newest as before";
                         }));
}

TEST_F(SearchAllTest, TheWindowIsNamedForScreenReadersAndEscapeClosesIt) {
  PutSheet(1, "Ziel\r\n");
  Start();
  // Opened through the menu action here, where the other tests use the keys.
  Trigger("searchAll");
  SearchAllWindow* search = Find<SearchAllWindow>("searchAllWindow");
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Field())->text(QAccessible::Name), QStringLiteral("Suchen nach"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(List())->text(QAccessible::Name), QStringLiteral("Fundstellen"));
  // The check box takes its shortcut from the "&" in its text, so a new wording could move or lose
  // Alt+F.
  EXPECT_EQ(QKeySequence::mnemonic(Versions()->text()), QKeySequence(Qt::ALT | Qt::Key_F));
  // A QLabel otherwise guesses whether its text is rich text and would then interpret tags in it.
  EXPECT_EQ(Find<QLabel>("searchAllStatus")->textFormat(), Qt::PlainText);
  TypeInto(Field(), QStringLiteral("ziel"));
  EXPECT_EQ(WaitForTheEnd(), QStringLiteral("1 Fundstelle"));
  Key(Field(), Qt::Key_Escape);
  // Escape hides the window without destroying it: the same pointer is used again below, after the
  // window has been reopened.
  EXPECT_FALSE(search->isVisible());
  EXPECT_TRUE(FocusComesTo(window_->editor())) << "the keyboard back in the text";
  // Back with its text, searched again, the text ready to be typed over.
  OpenByKey();
  EXPECT_TRUE(FocusComesTo(Field()));
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ(Field()->text(), QStringLiteral("ziel"));
  // The whole text is selected, so the next letter typed replaces it.
  EXPECT_EQ(Field()->selectedText(), QStringLiteral("ziel"));
  EXPECT_EQ(WaitForTheEnd(), QStringLiteral("1 Fundstelle"));
}

}  // namespace
}  // namespace kladdo::testing
