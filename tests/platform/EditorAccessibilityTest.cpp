// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader sees of the editor while assistive technology is
// active: the caret, the caret's line, the selection and the text in UTF-16
// offsets (umlauts, surrogate pairs, bytes that are not UTF-8), the reports
// of each edit and caret move, edits made through the screen reader, and the
// plain interface again once nobody listens.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "platform/EditorAccessibility.h"

namespace kladdo::test {
namespace {

using S = QsciScintillaBase;

// Drives a real editor while accessibility is switched on, and checks both what its accessible
// interface answers and which events it sends. Record, installed as the event sink by the fixture,
// turns events into lines in Told. The report tests follow one order: set a text, paint so that
// pending caret and selection reports go out, clear Told, act, paint again, compare. Offsets
// passed to or returned by the accessible interface are UTF-16 units, whereas most Scintilla
// messages here take bytes. The last test works without the fixture and does the switching itself.
std::string Utf8(const QString& text) { return text.toStdString(); }

// What the editor told, one line per report.
std::vector<std::string>& Told() {
  // Record is a free function without access to the fixture, so the lines live in a static. They
  // outlast a test, which is why TearDown clears them.
  static std::vector<std::string> told;
  return told;
}

void Record(QAccessibleEvent* event) {
  // Events for other objects, such as the window around the editor, leave no line; otherwise they
  // would break the exact comparisons with Told.
  if (!qobject_cast<TextEditor*>(event->object())) return;
  switch (event->type()) {
    case QAccessible::TextInserted: {
      // The event type decides the class, so a static cast is enough; the base class has neither
      // the text nor the position.
      auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
      Told().push_back("insert " + std::to_string(e->changePosition()) + " " + Utf8(e->textInserted()));
      break;
    }
    case QAccessible::TextRemoved: {
      auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
      Told().push_back("remove " + std::to_string(e->changePosition()) + " " + Utf8(e->textRemoved()));
      break;
    }
    // An update carries the old and the new text in one event, so both go on one line, as in
    // "update 3 old -> new".
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      Told().push_back("update " + std::to_string(e->changePosition()) + " " + Utf8(e->textRemoved()) + " -> " +
                       Utf8(e->textInserted()));
      break;
    }
    case QAccessible::TextCaretMoved:
      Told().push_back("caret " + std::to_string(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()));
      break;
    case QAccessible::TextSelectionChanged: {
      auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
      Told().push_back("selection " + std::to_string(e->selectionStart()) + " " + std::to_string(e->selectionEnd()));
      break;
    }
    // Other kinds of event, such as focus changes, are dropped, so the expected lists need not
    // mention them.
    default:
      break;
  }
}

// Types text one character at a time; a character beyond the BMP comes from
// the input method (as an emoji picker hands it over), since QScintilla takes
// no key whose text is a surrogate pair.
void TypeCharacters(QWidget* target, const QString& text) {
  // Going through UCS-4 keeps surrogate pairs together: "ä" is one QChar and goes out as a key,
  // "😀" is one code but two QChars and goes out as an input method commit.
  for (const char32_t code : text.toUcs4()) {
    const QString character = QString::fromUcs4(&code, 1);
    if (character.size() == 1) {
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, character, Qt::NoModifier);
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(character);
      QApplication::sendEvent(target, &commit);
    }
  }
}

// A screen reader is active for the whole test (as far as the offscreen
// platform lets it be), and the editor's reports are recorded.
class ScreenReader : public ::testing::Test {
 protected:
  // window_ is a member, so the editor already exists when accessibility is switched on here. The
  // sink found in place is kept, to be put back in TearDown.
  void SetUp() override {
    QAccessible::setActive(true);
    sinkBefore_ = EditorAccessibility::SetEventSink(&Record);
  }
  // The recorder goes first, so that nothing sent while accessibility is switched off lands in
  // Told. The window is destroyed only after this, together with the fixture.
  void TearDown() override {
    EditorAccessibility::SetEventSink(sinkBefore_);
    QAccessible::setActive(false);
    Told().clear();
  }

  TextEditor& editor() { return *window_.editor(); }
  // Asks Qt anew at each call instead of keeping a pointer, since the interface of the editor
  // changes when accessibility is switched. The result can be null, so tests assert it before use.
  QAccessibleTextInterface* text() {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&editor());
    return iface ? iface->textInterface() : nullptr;
  }
  // Paints, as the event loop does between keys: Scintilla tells the caret
  // and selection then.
  void Paint() {
    // repaint draws at once instead of queueing a paint event; processEvents then delivers
    // whatever was posted meanwhile.
    editor().viewport()->repaint();
    QApplication::processEvents();
  }
  // Painting before clearing matters: the reports caused by setting the text would otherwise come
  // out at the next Paint and be taken for those of the step under test.
  void Start(std::string_view marked) {
    SetMarked(editor(), marked);
    Paint();
    Told().clear();
  }

  EditorWindow window_;
  EditorAccessibility::EventSink sinkBefore_ = nullptr;
};

// One row: the marked text is set, the keys are pressed, then typed is entered, and the remaining
// fields are the state expected after that. caret, lineStart, selection and count are in UTF-16
// units. For "a😀|b" with "ü" typed, the caret is at 1 + 2 + 1 = 4 and the count is 5.
struct CaretCase {
  const char* name;
  std::string marked;
  std::vector<Key> keys;
  QString typed;
  int caret;
  std::string line;  // the caret's line with its line end
  int lineStart;
  std::pair<int, int> selection;  // {0, 0}: none
  int count;
};

TEST_F(ScreenReader, CaretLineSelectionAndLength) {
  // In "x^😀\ny|" the second line starts at 1 + 2 + 1 = 4, so the caret after "y" is at 5 and the
  // selection from behind the "x" is {1, 5}.
  const std::vector<CaretCase> cases = {
      {"umlauts, caret at the end", "Äpfel und Birnen\nKäse|", {}, {}, 21, "Käse", 17, {0, 0}, 21},
      {"umlaut typed after an emoji", "a😀|b", {}, QStringLiteral("ü"), 4, "a😀üb", 0, {0, 0}, 5},
      {"emoji typed", "ab|\nc", {}, QStringLiteral("😀"), 4, "ab😀\n", 0, {0, 0}, 6},
      {"emoji line, caret before the line end", "Smile 😀 ok|\nnext", {}, {}, 11, "Smile 😀 ok\n", 0, {0, 0}, 16},
      {"Up keeps the column", "eins\nzwei|", {{Qt::Key_Up}}, {}, 4, "eins\n", 0, {0, 0}, 9},
      {"Shift+Left selects the whole emoji", "ab😀|", {{Qt::Key_Left, Qt::ShiftModifier}}, {}, 2, "ab😀", 0, {2, 4}, 4},
      {"selection over an emoji and a line end", "x^😀\ny|", {}, {}, 5, "y", 4, {1, 5}, 5},
      {"Latin-1 bytes count one each",
       "Gr\xFC\xDF"
       "e|\nok",
       {},
       {},
       5,
       "Gr\uFFFD\uFFFDe\n",
       0,
       {0, 0},
       8},
      {"typing after a Latin-1 byte", "Gr\xFC|\nok", {}, QStringLiteral("ß"), 4, "Gr\uFFFDß\n", 0, {0, 0}, 7},
      {"the non-character U+FFFE is one unit",
       "a\xEF\xBF\xBE"
       "b|",
       {},
       {},
       3,
       "a\uFFFEb",
       0,
       {0, 0},
       3},
      {"caret on the empty last line", "eins\n|", {}, {}, 5, "", 5, {0, 0}, 5},
      {"caret in the middle of 3 lines", "ä\nü|ber\nö", {}, {}, 3, "über\n", 2, {0, 0}, 8},
  };
  for (const CaretCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.marked);
    PressAll(&editor(), c.keys);
    TypeCharacters(&editor(), c.typed);
    // Fetched after the typing, so that the answers are those of the finished text.
    QAccessibleTextInterface* t = text();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cursorPosition(), c.caret);
    int start = -1, end = -1;
    const QString line = t->textAtOffset(t->cursorPosition(), QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(Utf8(line), c.line);
    EXPECT_EQ(start, c.lineStart);
    // The size of a QString counts UTF-16 units like the offsets do, so start plus size must be
    // the end, the line end included.
    EXPECT_EQ(end, c.lineStart + line.size());
    // A pair of equal numbers stands for no selection; then the interface must report a count of 0
    // rather than one empty selection.
    if (c.selection.second > c.selection.first) {
      EXPECT_EQ(t->selectionCount(), 1);
      t->selection(0, &start, &end);
      EXPECT_EQ(std::make_pair(start, end), c.selection);
    } else {
      EXPECT_EQ(t->selectionCount(), 0);
    }
    EXPECT_EQ(t->characterCount(), c.count);
    // An end of -1 means up to the end of the text.
    EXPECT_EQ(t->text(0, -1).size(), c.count);
  }
}

// Every kind of byte sequence Scintilla knows, valid or not, on lines of
// their own and together: our offsets and texts must agree with Scintilla's
// own UTF-16 line index at every line start, and stay in order at every byte.
TEST_F(ScreenReader, OffsetsAgreeWithScintillasIndexAtEveryByte) {
  // The literals are split after some escapes because a hex escape takes in all hex digits that
  // follow: "\x80" directly followed by "b" would be read as a single, longer escape.
  const std::string bytes =
      "a\xC3\xA4\xF0\x9F\x98\x80"
      "b\xFF"
      "c\xEF\xBF\xBE"
      "d\xE2\x82"
      "e\xF0\x9F\x8F\xBF\xED\xA0\x80"
      "f\xC0\x80\xF4\x90\x80\x80"
      "g\xF0\x9F\xBF\xBE"
      "h\xF0\x8F\xBF\xBE\xF4\x9F\xBF\xBF\xE2\n"
      "\xC3\n"
      "K\xC3\xA4se \xE2\x82\xAC\n"
      "\xF0\x9F\x98";
  const QChar bad(0xFFFD);
  // Do not assume one U+FFFD per invalid byte. The six bytes after "f" give six, but the nine
  // after "h" give only five. Valid non-characters stay as they are: the four bytes after "g"
  // become the pair D83F DFFE.
  const QString expected = QStringLiteral("aä😀b") + bad + QStringLiteral("c") + QChar(0xFFFE) + QStringLiteral("d") +
                           bad + bad + QStringLiteral("e🏿") + bad + bad + bad + QStringLiteral("f") + bad + bad +
                           bad + bad + bad + bad + QStringLiteral("g") + QChar(0xD83F) + QChar(0xDFFE) +
                           QStringLiteral("h") + bad + bad + bad + bad + bad + QStringLiteral("\n") + bad +
                           QStringLiteral("\nKäse €\n") + bad + bad + bad;
  editor().SetText(bytes);
  QAccessibleTextInterface* t = text();
  ASSERT_NE(t, nullptr);
  // The line queries below need Scintilla's UTF-16 line index, so there is nothing to compare with
  // if it is not allocated.
  ASSERT_TRUE(editor().SendScintilla(S::SCI_GETLINECHARACTERINDEX) & S::SC_LINECHARACTERINDEX_UTF16);
  const int count = t->characterCount();
  EXPECT_EQ(t->text(0, count), expected);
  EXPECT_EQ(count, expected.size());

  const long lines = editor().SendScintilla(S::SCI_GETLINECOUNT);
  for (long l = 0; l < lines; ++l) {
    SCOPED_TRACE("line " + std::to_string(l));
    // Here Scintilla itself turns a line number into a UTF-16 offset, independently of the
    // interface under test. For the last line, l + 1 asks for the end of the text.
    const long first = editor().SendScintilla(S::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(l),
                                              S::SC_LINECHARACTERINDEX_UTF16);
    const long next = editor().SendScintilla(S::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(l + 1),
                                             S::SC_LINECHARACTERINDEX_UTF16);
    int start = -1, end = -1;
    const QString line = t->textAtOffset(static_cast<int>(first), QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(start, first);
    EXPECT_EQ(end, next);
    EXPECT_EQ(line, expected.mid(first, next - first));
    // The caret is placed by line, so the bridge has to turn its byte position into an offset,
    // which must equal the one from Scintilla's index.
    editor().SendScintilla(S::SCI_GOTOLINE, static_cast<unsigned long>(l));
    EXPECT_EQ(t->cursorPosition(), first);
  }

  int before = 0;
  const long length = editor().SendScintilla(S::SCI_GETLENGTH);
  // Positions run up to and including length, since the caret may stand behind the last byte. Some
  // of them lie inside a character.
  for (long p = 0; p <= length; ++p) {
    editor().SendScintilla(S::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(p));
    const int caret = t->cursorPosition();
    // Equal offsets are allowed, as several byte positions can belong to one character; going
    // backwards is not.
    EXPECT_GE(caret, before) << "byte " << p;
    EXPECT_LE(caret, count) << "byte " << p;
    // Cutting the text at the caret and joining the halves must give the whole text again, so no
    // caret offset may fall where a character would be lost or doubled.
    EXPECT_EQ(t->text(0, caret) + t->text(caret, count), expected) << "byte " << p;
    before = caret;
  }
  // The last position was the end of the text, so its offset must have reached the full count.
  EXPECT_EQ(before, count);
}

// The steps run in the order keys, typed, bytes, and each may be empty. told is the complete list
// of reports in order, so a surplus report fails as well as a missing one.
struct ReportCase {
  const char* name;
  std::string marked;
  std::vector<Key> keys;
  QString typed;
  std::string bytes;  // put in as by a line tool
  std::vector<std::string> told;
};

TEST_F(ScreenReader, EachEditAndCaretMoveIsToldWithTheChangeOnly) {
  // In the last row, "\xAC" completes E2 82 to "€", so characters already told change too, and the
  // line is told as an update. It starts at 3, behind "ok\n", and the caret ends behind "x€" at 3
  // + 2 = 5.
  const std::vector<ReportCase> cases = {
      {"typed umlaut", "Käse|", {}, QStringLiteral("ä"), {}, {"insert 4 ä", "caret 5"}},
      {"typed emoji", "a|", {}, QStringLiteral("😀"), {}, {"insert 1 😀", "caret 3"}},
      {"Backspace after an emoji", "a😀|", {{Qt::Key_Backspace}}, {}, {}, {"remove 1 😀", "caret 1"}},
      {"Backspace and undo",
       "a😀|",
       {{Qt::Key_Backspace}, {Qt::Key_Backspace, Qt::AltModifier}},
       {},
       {},
       {"remove 1 😀", "caret 1", "insert 1 😀", "caret 3"}},
      {"Delete a selection over an emoji",
       "x^😀y|",
       {{Qt::Key_Delete}},
       {},
       {},
       {"remove 1 😀y", "caret 1", "selection 1 1"}},
      {"Shift+Right selects", "|äb", {{Qt::Key_Right, Qt::ShiftModifier}}, {}, {}, {"caret 1", "selection 0 1"}},
      {"Return at the end", "ab|", {{Qt::Key_Return}}, {}, {}, {"insert 2 \n", "caret 3"}},
      {"Backspace in the second line", "eins\nzw|ei", {{Qt::Key_Backspace}}, {}, {}, {"remove 6 w", "caret 6"}},
      {"Down to the next line", "ä|b\ncd", {{Qt::Key_Down}}, {}, {}, {"caret 4"}},
      {"typing next to a lone lead byte tells its line",
       "Gr\xDF|"
       "e\nok",
       {},
       QStringLiteral("x"),
       {},
       {"update 0 Gr\uFFFDe\n -> Gr\uFFFDxe\n", "caret 4"}},
      {"a byte that completes the character before it",
       "ok\nx\xE2\x82|y",
       {},
       {},
       "\xAC",
       {"update 3 x\uFFFD\uFFFDy -> x€y", "caret 5"}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.marked);
    // Painting after each key gives each its own caret report. With one Paint at the end,
    // Backspace and undo could not show both "caret 1" and "caret 3".
    for (const Key& key : c.keys) {
      Press(&editor(), key);
      Paint();
    }
    TypeCharacters(&editor(), c.typed);
    // Replacing with an empty string would still be a call on the selection, so rows without bytes
    // skip it.
    if (!c.bytes.empty()) editor().ReplaceSelectionBytes(c.bytes);
    Paint();
    EXPECT_EQ(Told(), c.told);
  }
}

TEST_F(ScreenReader, TypingAtTheEndOfALargeSheetTellsOnlyTheKey) {
  std::string sheet;
  while (sheet.size() < 2'000'000) sheet += "Einkaufen: Äpfel, Birnen, Brot und Käse 😀\n";
  editor().SetText(sheet);
  editor().SendScintilla(S::SCI_DOCUMENTEND);
  Paint();
  Told().clear();
  // The sheet is valid UTF-8, so the size of the QString is the number of UTF-16 units and thus
  // the offset at which the key must be inserted.
  const int count = static_cast<int>(QString::fromUtf8(sheet).size());
  TypeCharacters(&editor(), QStringLiteral("Ä"));
  Paint();
  EXPECT_EQ(Told(),
            (std::vector<std::string>{"insert " + std::to_string(count) + " Ä", "caret " + std::to_string(count + 1)}));
  QAccessibleTextInterface* t = text();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->characterCount(), count + 1);
  int start = -1, end = -1;
  // Each line of the sheet ends in a line feed, so the typed letter stands alone on the last line,
  // and that line starts at count.
  EXPECT_EQ(Utf8(t->textAtOffset(t->cursorPosition(), QAccessible::LineBoundary, &start, &end)), "Ä");
  EXPECT_EQ(start, count);
}

TEST_F(ScreenReader, AChangeTooLargeToTellIsToldAsACaretMove) {
  std::string sheet;
  // Comparing with <= makes the sheet at least one byte longer than the limit.
  while (sheet.size() <= static_cast<std::size_t>(EditorAccessibility::kMostToldBytes))
    sheet += "Einkaufen: Äpfel, Birnen, Brot und Käse\n";
  Start("|ab");
  // Typed in: more than can be told at once.
  editor().SendScintilla(S::SCI_SELECTALL);
  // Replacing the selection is a removal and an insertion, judged separately: the two letters
  // removed are still told, while the insertion is too large and leaves just the caret report.
  editor().ReplaceSelectionBytes(sheet);
  Paint();
  EXPECT_EQ(Told(), (std::vector<std::string>{"remove 0 ab", "caret " + std::to_string(QString::fromUtf8(sheet).size())}));
  Told().clear();
  editor().SendScintilla(S::SCI_DOCUMENTSTART);
  Paint();
  // The jump to the start has caret reports of its own, which are dropped here. The key that
  // follows shows that an ordinary edit is told in full again after the large one.
  Told().clear();
  TypeCharacters(&editor(), QStringLiteral("ä"));
  Paint();
  EXPECT_EQ(Told(), (std::vector<std::string>{"insert 0 ä", "caret 1"}));
}

// A sheet that comes in (a switch, a file loaded in pieces) is a new text:
// nothing of the sheet left nor any piece of the new one is read out, only
// the caret, so that the first line is read.
TEST_F(ScreenReader, ANewSheetIsToldAsACaretMoveOnly) {
  const std::string line = "Zeile mit Text, die sich wiederholt\r\n";
  struct Case {
    const char* name;
    std::size_t bytes;
  };
  // The last of the 1 MiB pieces small enough to be told, and a small sheet.
  for (const Case c : {Case{"pieces", (std::size_t{1} << 20) + 1000}, Case{"small", 100}}) {
    SCOPED_TRACE(c.name);
    Start("Blatt vorher|");
    // Whole lines are added until the size is reached, so the first case is a little more than 1
    // MiB and its last piece is short.
    std::string file;
    while (file.size() < c.bytes) file += line;
    editor().SetFileText(file);
    Paint();
    // Neither the removal of "Blatt vorher" nor any insertion may show up, only the caret at the
    // start of the new sheet.
    EXPECT_EQ(Told(), (std::vector<std::string>{"caret 0"}));
    Told().clear();
  }
}

TEST_F(ScreenReader, AnEditInALineTooLongToTellWholeIsToldAsACaretMove) {
  // Next to a byte that is no character the whole line would be told: not one this long.
  const std::string line(static_cast<std::size_t>(EditorAccessibility::kMostToldBytes) + 10, 'a');
  Start("|");
  editor().SetText(line + "\xDF");
  editor().SendScintilla(S::SCI_DOCUMENTEND);
  Paint();
  Told().clear();
  TypeCharacters(&editor(), QStringLiteral("x"));
  Paint();
  // Behind the run of "a" come the lone byte, which counts as one unit, and the typed "x", hence
  // the 2.
  EXPECT_EQ(Told(), (std::vector<std::string>{"caret " + std::to_string(line.size() + 2)}));
}

TEST_F(ScreenReader, ANewTextTellsTheCaretAgainWhereItStays) {
  Start("|Blatt a");
  // The caret is at 0 before and after, so a report that depended on the caret having moved would
  // be missing here.
  editor().SetText("Blatt b");
  Paint();
  EXPECT_EQ(Told(), (std::vector<std::string>{"caret 0"}));
  Told().clear();
  editor().SendScintilla(S::SCI_SETSEL, 0UL, 5);
  Paint();
  Told().clear();
  // "Seite" is as long as "Blatt", so the caret stays at 5 and no caret line is expected. The
  // selection has collapsed, though, and this is told as "selection 5 5".
  editor().ReplaceSelectionBytes("Seite");
  Paint();
  EXPECT_EQ(Told(), (std::vector<std::string>{"remove 0 Blatt", "insert 0 Seite", "selection 5 5"}))
      << "an edit that leaves text standing is no new text: the caret stays untold";
}

// edit works on the interface with UTF-16 offsets, while before and after are bytes as the editor
// holds them.
struct EditCase {
  const char* name;
  std::string before;
  std::function<void(QAccessibleEditableTextInterface&)> edit;
  std::string after;
};

TEST_F(ScreenReader, EditsThroughTheScreenReaderUseOffsets) {
  // Replacing 2 to 6 in "eins\nzwei" takes out "ns\nz" and leaves "ei" and "wei" around the new
  // text. In "Gr\xFCe" the lone byte counts as one unit, so 3 to 4 is the "e" and the byte before
  // it must survive unchanged.
  const std::vector<EditCase> cases = {
      {"insert after an emoji", "a😀b", [](auto& e) { e.insertText(3, QStringLiteral("ü")); }, "a😀üb"},
      {"delete the emoji", "a😀b", [](auto& e) { e.deleteText(1, 3); }, "ab"},
      {"replace over a line end, CR LF made a line feed", "eins\nzwei",
       [](auto& e) { e.replaceText(2, 6, QStringLiteral("X\r\nY")); }, "eiX\nYwei"},
      {"insert at the end", "ab", [](auto& e) { e.insertText(-1, QStringLiteral("c")); }, "abc"},
      {"a Latin-1 byte stays a byte",
       "Gr\xFC"
       "e",
       [](auto& e) { e.deleteText(3, 4); }, "Gr\xFC"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    editor().SetText(c.before);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&editor());
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->editableTextInterface(), nullptr);
    c.edit(*iface->editableTextInterface());
    // Compares the editor's bytes, not the text the interface gives, which would show U+FFFD in
    // place of an invalid byte.
    EXPECT_EQ(editor().Text(), c.after);
  }
}

// Selects which of the interface's four query methods a row calls.
enum class Ask { Before, At, After, AttributeRun };

// A start and end of -1 with an empty string mean that there is nothing at the place asked for.
// For AttributeRun the boundary is not used.
struct BoundaryCase {
  const char* name;
  std::string text;
  Ask ask;
  QAccessible::TextBoundaryType boundary;
  int offset;
  std::string expected;
  int start, end;
};

TEST_F(ScreenReader, CharactersWordsSentencesAndLines) {
  // In the sentence row, "Erst das. " takes 10 units, so offset 12 lies in the second sentence,
  // which runs to 20 with its line feed. In the first attribute row, offset 8 is the second half
  // of the emoji, and the run is the whole line from 5 to 11.
  const std::vector<BoundaryCase> cases = {
      {"the emoji is one character", "a😀b", Ask::At, QAccessible::CharBoundary, 1, "😀", 1, 3},
      {"also from its second half", "a😀b", Ask::At, QAccessible::CharBoundary, 2, "😀", 1, 3},
      {"no character at the end", "ab", Ask::At, QAccessible::CharBoundary, 2, "", -1, -1},
      {"the character before a line start", "ab\ncd", Ask::Before, QAccessible::CharBoundary, 3, "\n", 2, 3},
      {"a word with an umlaut", "Die Äpfel sind rot", Ask::At, QAccessible::WordBoundary, 6, "Äpfel", 4, 9},
      {"a word in the second line", "eins\nzwei drei", Ask::At, QAccessible::WordBoundary, 12, "drei", 10, 14},
      {"a sentence", "Erst das. Dann das.\nNoch", Ask::At, QAccessible::SentenceBoundary, 12, "Dann das.\n", 10, 20},
      {"the line before", "eins\nzwei\ndrei", Ask::Before, QAccessible::LineBoundary, 7, "eins\n", 0, 5},
      {"the line after", "eins\nzwei\ndrei", Ask::After, QAccessible::LineBoundary, 7, "drei", 10, 14},
      {"nothing after the last line", "eins\nzwei", Ask::After, QAccessible::LineBoundary, 6, "", -1, -1},
      {"nothing before the first line", "eins\nzwei", Ask::Before, QAccessible::LineBoundary, 2, "", -1, -1},
      {"the whole text when asked for", "eins\nzwei", Ask::At, QAccessible::NoBoundary, 3, "eins\nzwei", 0, 9},
      // No attributes; the run holds the offset, or Orca speaks a line without its last character.
      {"the attribute run of a line", "eins\nzw😀i\ndrei", Ask::AttributeRun, {}, 8, "", 5, 11},
      {"the attribute run of the last character", "eins\nzwei", Ask::AttributeRun, {}, 8, "", 5, 9},
      {"no attribute run past the end", "eins", Ask::AttributeRun, {}, 4, "", -1, -1},
  };
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    editor().SetText(c.text);
    QAccessibleTextInterface* t = text();
    ASSERT_NE(t, nullptr);
    // Starting from -2 tells outputs that were left untouched apart from the -1 that means nothing
    // was found.
    int start = -2, end = -2;
    QString found;
    if (c.ask == Ask::Before) found = t->textBeforeOffset(c.offset, c.boundary, &start, &end);
    if (c.ask == Ask::At) found = t->textAtOffset(c.offset, c.boundary, &start, &end);
    if (c.ask == Ask::After) found = t->textAfterOffset(c.offset, c.boundary, &start, &end);
    if (c.ask == Ask::AttributeRun) found = t->attributes(c.offset, &start, &end);
    EXPECT_EQ(Utf8(found), c.expected);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

TEST(EditorAccessibilitySwitch, OwnBridgeAndIndexOnlyWhileAssistiveTechnologyIsActive) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  editor.SetText("Käse\n😀");
  const long completed = S::SC_MOD_INSERTTEXT | S::SC_MOD_DELETETEXT;
  // The second round shows that switching off really undid the first one and that switching on
  // works again for the same editor.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Queried anew after each switch, as an interface from the other state must not be used any
    // more.
    QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&editor);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->textInterface(), nullptr);
    EXPECT_EQ(editor.SendScintilla(S::SCI_GETLINECHARACTERINDEX), S::SC_LINECHARACTERINDEX_NONE);

    QAccessible::setActive(true);
    QAccessibleInterface* bridge = QAccessible::queryAccessibleInterface(&editor);
    ASSERT_NE(bridge, nullptr);
    ASSERT_NE(bridge->textInterface(), nullptr);
    EXPECT_EQ(bridge->role(), QAccessible::EditableText);
    EXPECT_TRUE(bridge->state().editable);
    EXPECT_TRUE(bridge->state().multiLine);
    EXPECT_EQ(editor.SendScintilla(S::SCI_GETLINECHARACTERINDEX), S::SC_LINECHARACTERINDEX_UTF16);
    // While the bridge is active, the event mask must leave out Scintilla's notices of a finished
    // insertion or deletion.
    EXPECT_EQ(editor.SendScintilla(S::SCI_GETMODEVENTMASK) & completed, 0);
    editor.SendScintilla(S::SCI_DOCUMENTEND);
    // "Käse", the line feed and the emoji make 4 + 1 + 2 = 7 units, although the text is 10 bytes
    // long.
    EXPECT_EQ(bridge->textInterface()->cursorPosition(), 7);
    EXPECT_EQ(bridge->textInterface()->characterCount(), 7);

    QAccessible::setActive(false);
  }
  // The loop checks the plain state only at the start of a round, so the last switching off is
  // checked here.
  QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&editor);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->textInterface(), nullptr);
  EXPECT_EQ(editor.SendScintilla(S::SCI_GETLINECHARACTERINDEX), S::SC_LINECHARACTERINDEX_NONE);
}

}  // namespace
}  // namespace kladdo::test
