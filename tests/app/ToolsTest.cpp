// SPDX-License-Identifier: GPL-3.0-or-later
// Line tools, search, view and help commands on the real window.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "manual/Manual.h"
#include "ModalBox.h"
#include "platform/QtDialogs.h"
#include "platform/EditorMarkers.h"
#include "platform/TextEditor.h"
#include "tools/HelpTexts.h"

namespace kladdo::testing {
namespace {

#ifndef KLADDO_HOMEPAGE
#define KLADDO_HOMEPAGE ""
#endif
#ifndef KLADDO_MAINTAINER
#define KLADDO_MAINTAINER ""
#endif

// Every test here starts the real window through the fixture, fires commands by name and answers
// the dialogs from queues filled beforehand, so an answer has to be pushed before the Trigger that
// consumes it.
class ToolsTest : public AppFixture {
 protected:
  std::string ManualPath() const { return Dir() + "/cache/kladdo/handbuch/handbuch.html"; }
};

// Byte offsets where a highlight-all mark starts.
std::vector<long> MarkStarts(TextEditor& editor) {
  // Walks the document byte by byte and notes each place where the mark switches from off to on.
  // Two hits that touch would count as one start, so the texts searched here keep their hits
  // apart.
  std::vector<long> starts;
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  for (long pos = 0; pos < length; ++pos) {
    const bool on = editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                         static_cast<unsigned long>(editor::kHighlightAllIndicator), pos) != 0;
    // The guard keeps the lookup from asking for position -1; a mark on the very first byte
    // therefore counts as a start.
    const bool before = pos > 0 && editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                                        static_cast<unsigned long>(editor::kHighlightAllIndicator),
                                                        pos - 1) != 0;
    if (on && !before) starts.push_back(pos);
  }
  return starts;
}

TEST_F(ToolsTest, SearchMarksEveryHitIgnoringCaseAndCancelRemovesThem) {
  MainWindow& w = Start();
  w.editor()->SetText("Äpfel und äpfel, ÄPFELKUCHEN; a.b a*b");
  dialogs_->inputAnswers.push_back(std::string("äpfel"));
  Trigger("search");
  // Offsets count UTF-8 bytes, and each umlaut takes two. "Äpfel" fills bytes 0 to 5 and " und "
  // bytes 6 to 10, so the second hit starts at 11; it ends at 16, and after the comma and blank
  // the third starts at 19. That one is only the front part of a longer word.
  EXPECT_EQ(MarkStarts(*w.editor()), (std::vector<long>{0, 11, 19}));
  dialogs_->inputAnswers.push_back(std::string("."));
  Trigger("search");
  // Read as a pattern, the dot would mark nearly everything. The single start at 34, between "a"
  // and "b", also shows that the three marks of the previous search are gone.
  EXPECT_EQ(MarkStarts(*w.editor()), (std::vector<long>{34})) << "a dot means a dot";
  // An empty optional stands for a cancelled input box, which differs from confirming an empty
  // text.
  dialogs_->inputAnswers.push_back(std::nullopt);
  Trigger("search");
  EXPECT_TRUE(MarkStarts(*w.editor()).empty());
}

TEST_F(ToolsTest, WrappingGoesThroughTheScratchFileAndCanBeUndone) {
  MainWindow& w = Start();
  // 101 characters with one blank in the middle: the break falls on that blank, which then belongs
  // to neither half.
  const std::string longLine = std::string(50, 'a') + " " + std::string(50, 'b');
  w.editor()->SetText("kurz\n" + longLine);
  Trigger("wrapLongLines");
  EXPECT_EQ(w.editor()->GetLines(), (Lines{"kurz", std::string(50, 'a'), std::string(50, 'b')}));
  // The scratch file holds the wrapped text with CRLF after each line, the last included, while
  // the editor's text uses a bare LF and has no final line end.
  EXPECT_EQ(ReadFile(DataDir() + "/zz.txt"), "kurz\r\n" + std::string(50, 'a') + "\r\n" + std::string(50, 'b') + "\r\n");
  // One Ctrl+Z has to bring back the whole text, so the wrapped result must enter the editor as a
  // single undo step.
  QTest::keyClick(w.editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.editor()->Text(), "kurz\n" + longLine);
}

TEST_F(ToolsTest, AScratchFileThatCannotBeWrittenLeavesTheEditor) {
  MainWindow& w = Start();
  const std::string text = std::string(100, 'x');
  w.editor()->SetText(text);
  // A folder of that name makes opening the file for writing fail whatever rights the test runs
  // with, which removing write permission would not do for an administrator.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataDir() + "/zz.txt")));
  Trigger("wrapLongLines");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0].style, Dialogs::Style::Error);
  EXPECT_NE(dialogs_->messages[0].text.find("zz.txt"), std::string::npos);
  // The text is replaced only after the scratch file was written, so a failure costs the user
  // nothing.
  EXPECT_EQ(w.editor()->Text(), text);
}

TEST_F(ToolsTest, LeadingSpacesInsertedAndRemoved) {
  MainWindow& w = Start();
  w.editor()->SetText("a\n\n\tb\n  c");
  Trigger("insertLeadingSpace");
  // Each line gets exactly one blank in front, the empty one and the one starting with a tab
  // included.
  EXPECT_EQ(w.editor()->Text(), " a\n \n \tb\n   c");
  Trigger("removeLeadingSpace");
  EXPECT_EQ(w.editor()->Text(), "a\n\n\tb\n  c");
  Trigger("removeLeadingSpace");
  // Removal takes at most one blank per line and only a real blank: the second call finds one on
  // the last line alone, and the tab stays.
  EXPECT_EQ(w.editor()->Text(), "a\n\n\tb\n c");
}

TEST_F(ToolsTest, SearchRemembersTheConfirmedTextAcrossARestart) {
  Start();
  dialogs_->inputAnswers.push_back(std::string("Äpfel"));
  Trigger("search");
  // The presets list records what each input box offered when it opened, so an entry shows what
  // was stored before that search, not the answer given to it.
  EXPECT_EQ(dialogs_->inputPresets, std::vector<std::string>{""});
  dialogs_->inputAnswers.push_back(std::nullopt);  // cancel keeps the stored text
  Trigger("search");
  ASSERT_TRUE(Close());
  // The old window must be gone before Start makes the next one; whatever the new box offers can
  // then only come from what was stored outside the window.
  window_.reset();
  Start();
  dialogs_->inputAnswers.push_back(std::string(""));
  Trigger("search");
  EXPECT_EQ(dialogs_->inputPresets.back(), "Äpfel");
  dialogs_->inputAnswers.push_back(std::nullopt);
  Trigger("search");
  EXPECT_EQ(dialogs_->inputPresets.back(), "") << "a confirmed empty text is stored";
}

TEST_F(ToolsTest, FontSizeCommandsAndTheirLowerLimit) {
  MainWindow& w = Start();
  const int start = w.editor()->FontSize();
  Trigger("fontLarger");
  Trigger("fontLarger");
  Trigger("fontSmaller");
  EXPECT_EQ(w.editor()->FontSize(), start + 1);
  // Set directly to the smallest size, so that one more step down has to be ignored rather than
  // reach 0.
  w.editor()->SetFontSize(1);
  Trigger("fontSmaller");
  EXPECT_EQ(w.editor()->FontSize(), 1);
}

TEST_F(ToolsTest, LineNumbersToggle) {
  MainWindow& w = Start();
  EXPECT_FALSE(w.editor()->GutterVisible());
  Trigger("lineNumbers");
  EXPECT_TRUE(w.editor()->GutterVisible());
  Trigger("lineNumbers");
  EXPECT_FALSE(w.editor()->GutterVisible());
}

TEST_F(ToolsTest, HelpMenuOpensAtTheHelpButton) {
  MainWindow& w = Start();
  w.move(100, 50);
  // Lets the move take effect before the click, because the menu's place is worked out from where
  // the window stands.
  QCoreApplication::processEvents();
  ASSERT_EQ(w.pos(), QPoint(100, 50));
  QTest::mouseClick(w.helpButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.helpMenu()->isVisible(); }, 2000));
  // With the window at (100, 50), this is 352 to the right of its corner and 40 below it.
  EXPECT_EQ(w.HelpMenuPosition(), QPoint(452, 90));
  // The platform may move a menu that would reach past the screen's edge.
  EXPECT_EQ(w.helpMenu()->y(), 90);
  w.helpMenu()->hide();
}

TEST_F(ToolsTest, AboutText) {
  Start();
  Trigger("about");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  const std::string& t = dialogs_->messages[0].text;
  EXPECT_EQ(t, AboutText());
  EXPECT_EQ(dialogs_->messages[0].style, Dialogs::Style::Lines) << "broken only where the text has line ends";
  // The blank before the line end and the three after it belong to the layout and must survive
  // unchanged.
  EXPECT_NE(t.find("diese \r\n   "), std::string::npos);
  EXPECT_NE(t.back(), '\n');
}

TEST_F(ToolsTest, TheAboutBoxShowsEachLineWholeInABoxWideEnough) {
  MainWindow& w = Start();
  QtDialogs real(&w);
  // The label holds bare LF line ends, so the text is brought to the same form before it is
  // compared and split.
  const QString text = QString::fromStdString(NormalizeLineEnds(AboutText()));
  const QStringList lines = text.split(QLatin1Char('\n'));
  // Set inside the callback: without it, the checks could be skipped without the test noticing.
  bool looked = false;
  EXPECT_TRUE(WhileModal([&] { real.Message(AboutText(), Dialogs::Style::Lines); },
                         [&](QDialog& box) {
                           looked = true;
                           auto* label = box.findChild<QLabel*>(QStringLiteral("text"));
                           ASSERT_NE(label, nullptr);
                           EXPECT_EQ(label->text(), text);
                           EXPECT_FALSE(label->wordWrap());
                           const QFontMetrics m = label->fontMetrics();
                           int widest = 0;
                           // A trailing blank shows nothing; leading ones indent.
                           for (QString line : lines) {
                             while (line.endsWith(QLatin1Char(' '))) line.chop(1);
                             // The widest visible line, in pixels of the label's own font, is the
                             // measure for the width checks below.
                             widest = std::max(widest, m.horizontalAdvance(line));
                           }
                           EXPECT_GE(label->contentsRect().width(), widest);
                           // A label can be wide enough and still be cut off by its box, so the
                           // right end of the widest line is also converted to the box's
                           // coordinates.
                           EXPECT_LE(label->mapTo(&box, QPoint(widest, 0)).x(), box.width());
                           // One screen line per line of the text: nothing wrapped.
                           EXPECT_LT(label->heightForWidth(label->width()), (lines.size() + 1) * m.lineSpacing());
                           // The counterpart of the upper limit above: with 10 lines, a label
                           // lower than 10 line spacings would cut some of them off.
                           EXPECT_GE(label->height(), lines.size() * m.lineSpacing());
                           EXPECT_EQ(box.windowTitle(), QStringLiteral("Kladdo"));
                         }));
  EXPECT_TRUE(looked);
}

TEST_F(ToolsTest, WebPagesTellFirstAndMinimiseOnlyWhenTheBrowserOpened) {
  MainWindow& w = Start();
  Trigger("manual");
  ASSERT_EQ(dialogs_->urls.size(), 1u);
  EXPECT_EQ(dialogs_->urls[0], "file://" + ManualPath());
  // Taking the messages also empties the list, so the later check sees only those of the second
  // command.
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{kBrowserNotice});
  EXPECT_TRUE(w.isMinimized());

  // Undoes the minimising by the first command; otherwise the last check would see its result
  // instead of the failed one's.
  w.showNormal();
  dialogs_->openUrlResult = false;
  Trigger("homePage");
  EXPECT_EQ(dialogs_->urls.back(), w.HomePageUrl());
  EXPECT_EQ(TakeMessages(),
            (std::vector<std::string>{kBrowserNotice, std::string(kBrowserFailed) + w.ProgramPageUrl()}));
  EXPECT_FALSE(w.isMinimized());
}

// The manual comes out of the program, not from a file beside it: the
// fixture's program folder holds no manual.
TEST_F(ToolsTest, TheManualIsWrittenFromTheProgramIntoTheCacheFolder) {
  ASSERT_FALSE(FileExists(Dir() + "/bin/handbuch.html"));
  MainWindow& w = Start();
  Trigger("manual");
  ASSERT_EQ(dialogs_->urls.size(), 1u);
  const std::string page = ReadFile(ManualPath());
  EXPECT_EQ(page, ManualPageText());
  EXPECT_NE(page.find("<title>Kladdo – Handbuch</title>"), std::string::npos);
  // Its pictures lie beside it.
  EXPECT_NE(page.find("src=\"screenshot.png\""), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this tests for the
  // PNG signature as a prefix.
  EXPECT_EQ(ReadFile(Dir() + "/cache/kladdo/handbuch/screenshot.png").rfind("\x89PNG", 0), 0u);

  // The home page without a configured address is the manual's section on the makers.
  w.showNormal();
  if (std::string(KLADDO_HOMEPAGE).empty()) {
    EXPECT_EQ(w.HomePageUrl(), "file://" + ManualPath() + "#wer-macht-kladdo");
    EXPECT_NE(page.find("id=\"wer-macht-kladdo\""), std::string::npos);
  }
  // The section on fault reports names the address the build was configured with.
  const std::string maintainer = KLADDO_MAINTAINER;
  // The address is cut out between the angle brackets: in "K <m>" the first stands at 2 and the
  // second at 4, which gives a length of 4 - 2 - 1 = 1. Without a bracket there is no address to
  // look for.
  if (const auto at = maintainer.find('<'); at != std::string::npos) {
    const std::string mail = maintainer.substr(at + 1, maintainer.find('>') - at - 1);
    EXPECT_NE(page.find("href=\"mailto:" + mail + "\""), std::string::npos) << mail;
  }
  // The placeholder must have been replaced when the page was put together.
  EXPECT_EQ(page.find("<!--ADRESSEN-->"), std::string::npos);
  // A changed or damaged copy in the cache is written anew.
  WriteFile(ManualPath(), "kaputt");
  Trigger("homePage");
  EXPECT_EQ(ReadFile(ManualPath()), ManualPageText());
}

TEST_F(ToolsTest, AManualThatCannotBeWrittenIsReportedAndNothingIsOpened) {
  // A file where the cache folder should be.
  WriteFile(Dir() + "/cache/kladdo", "im Weg");
  MainWindow& w = Start();
  Trigger("manual");
  EXPECT_TRUE(dialogs_->urls.empty());
  const std::vector<std::string> shown = TakeMessages();
  // The order matters: the notice comes before anything is attempted, then the failure to write
  // the manual, then the address the user can open by hand.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], kBrowserNotice);
  EXPECT_NE(shown[1].find("Handbuch"), std::string::npos) << shown[1];
  EXPECT_EQ(shown[2], std::string(kBrowserFailed) + w.ProgramPageUrl());
  EXPECT_FALSE(w.isMinimized());
}

// The manual covers every command a user meets in the two menus.
TEST_F(ToolsTest, TheManualNamesEveryMenuEntry) {
  MainWindow& w = Start();
  const std::string page = ManualPageText();
  int seen = 0;
  for (QMenu* menu : {w.editorMenu(), w.helpMenu()}) {
    for (QAction* a : menu->actions()) {
      std::vector<QAction*> entries{a};
      // The submenu's own title is checked along with its entries; only one level is opened, so
      // entries nested deeper would go unchecked.
      if (a->menu())
        for (QAction* sub : a->menu()->actions()) entries.push_back(sub);
      for (QAction* e : entries) {
        if (e->isSeparator()) continue;
        // The "&" marks the shortcut letter and is not part of the shown caption: "&Datei" is
        // searched for as "Datei".
        const std::string caption = e->text().remove(QLatin1Char('&')).toStdString();
        EXPECT_NE(page.find(caption), std::string::npos) << caption;
        ++seen;
      }
    }
  }
  // Guards against passing on empty menus, where the loops would check nothing.
  EXPECT_GE(seen, 19);
}

}  // namespace
}  // namespace kladdo::testing
