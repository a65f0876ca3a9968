// SPDX-License-Identifier: GPL-3.0-or-later
// Sheet files that another program changes while Kladdo runs: each of the
// cases of who changed what, and what a save then does.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <utime.h>

#include "sheets/SheetStore.h"

namespace kladdo {
namespace {

// Runs a real store on a temporary folder. Tests play the other program with Other(), Kladdo's
// user with setBuffer(), and then compare the file, the buffer and the versions offered to the
// history, which is replaced by a callback that fills kept_.
class SheetStoreTest : public ::testing::Test {
 protected:
  // The callback is set in the body because kept_ is declared after store_ and does not exist yet
  // while store_ is being built.
  SheetStoreTest() : store_(DataFolder(Dir(), "kladdo.ini")) { store_.setKeepVersion(KeepInto(kept_)); }
  // An offer is recorded before the answer is chosen, so refused versions appear in the list too.
  // keepFails_ is read at each call, which lets a test switch the history off and on without
  // setting the callback again. The list is held by reference and must outlive the store's use of
  // it.
  SheetStore::KeepVersion KeepInto(std::vector<std::pair<int, std::string>>& kept) {
    return [this, &kept](int sheet, std::string_view bytes) {
      kept.emplace_back(sheet, std::string(bytes));
      return SheetStore::Kept{keepFails_ ? "" : "verlauf/" + std::to_string(kept.size()),
                              keepFails_ ? Result::Failed("voll") : Result()};
    };
  }
  std::string Dir() const { return dir_.path().toStdString(); }
  std::string Path(int sheet) const { return Dir() + "/" + SheetStore::FileName(sheet) + ".txt"; }
  std::string Read(int sheet) const {
    std::string data;
    return ReadFileBytes(Path(sheet), data).ok() ? data : "<missing>";
  }
  // Another program writes as sync tools do: a new file renamed over the old.
  void Other(int sheet, const std::string& bytes) { ASSERT_TRUE(WriteFileAtomic(Path(sheet), bytes).ok()); }
  // Back-dates a file, so that a rewrite would show in its time stamp.
  void Age(int sheet) {
    // The stamp lies far in the past because MTime() counts whole seconds: a rewrite within the
    // second of the first write would otherwise go unnoticed.
    struct utimbuf old {1000000000, 1000000000};
    ::utime(Path(sheet).c_str(), &old);
  }
  std::int64_t MTime(int sheet) const {
    struct stat st {};
    ::stat(Path(sheet).c_str(), &st);
    return st.st_mtime;
  }
  // Passing the store's own buffer to SaveAll stands for an editor in which nothing was typed
  // since.
  Lines Editor() const { return store_.buffer(store_.current()); }
  // Sheet g saved as "zuletzt in Kladdo", then Kladdo closes and leaves its
  // last-seen copies in `state`; returns their folder.
  std::string CloseWithLastSeen(const QTemporaryDir& state) {
    const std::string seen = state.path().toStdString() + "/zuletzt";
    store_.setLastSeenFolder(seen);
    Other(7, "alt\r\n");
    store_.LoadAll();
    store_.setBuffer(7, {"zuletzt in Kladdo"});
    store_.SaveAll(Editor());
    // Comes after the save, so the copy holds the saved text, which later tests expect back as
    // "zuletzt in Kladdo\r\n".
    store_.RememberLastSeen();
    return seen;
  }

  // Must stay declared before store_, whose constructor argument already asks for the folder's
  // path.
  QTemporaryDir dir_;
  SheetStore store_;
  std::vector<std::pair<int, std::string>> kept_;
  bool keepFails_ = false;
};

TEST_F(SheetStoreTest, NeitherChangedWritesNothing) {
  Other(2, "zwei\r\n");
  store_.LoadAll();
  Age(2);
  Age(1);
  const auto result = store_.SaveAll(Editor());
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(MTime(2), 1000000000) << "an unchanged sheet keeps its bytes and its time stamp";
  // An empty string means that the file exists and is empty; without a file, Read() would give
  // "<missing>".
  EXPECT_EQ(Read(1), "") << "a sheet without a file gets one, as at the first close";
}

// The cases share one store, so each begins by writing "alt" and loading again. In the first, the
// file turns to "von drüben" while the buffer is still "alt": "alt" goes to the history, the
// buffer takes the new text, and sheet 2 is reported as adopted, not as a conflict.
TEST_F(SheetStoreTest, TheCasesOfWhoChangedWhat) {
  struct Case {
    const char* name;
    bool otherWrites;    // another program replaces sheet 2's file
    bool kladdoChanges;  // Kladdo's sheet 2 changes
    std::string file;    // sheet 2's file afterwards
    Lines buffer;        // sheet 2 in Kladdo afterwards
    std::vector<std::pair<int, std::string>> kept;
    bool conflict;
    bool adopted;
  };
  const std::vector<Case> cases = {
      {"only the file changed: its text is taken, Kladdo's kept first", true, false, "von drüben\r\n",
       {"von drüben"}, {{2, "alt\r\n"}}, false, true},
      {"only Kladdo's sheet changed: the old text is kept, the new written", false, true, "in Kladdo\r\n",
       {"in Kladdo"}, {{2, "alt\r\n"}}, false, false},
      {"both changed: Kladdo's text written, the other kept", true, true, "in Kladdo\r\n", {"in Kladdo"},
       {{2, "von drüben\r\n"}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kept_.clear();
    Other(2, "alt\r\n");
    store_.LoadAll();
    // Sheet 2 must not be the shown one, as SaveAll is given the editor's text for the shown
    // sheet.
    store_.setCurrent(1);
    if (c.otherWrites) Other(2, "von drüben\r\n");
    if (c.kladdoChanges) store_.setBuffer(2, {"in Kladdo"});
    const auto result = store_.SaveAll(Editor());
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(Read(2), c.file);
    EXPECT_EQ(store_.buffer(2), c.buffer);
    EXPECT_EQ(kept_, c.kept);
    EXPECT_EQ(result.conflicts.size(), c.conflict ? 1u : 0u);
    EXPECT_EQ(result.adopted, c.adopted ? std::vector<int>{2} : std::vector<int>{});
    EXPECT_TRUE(store_.BufferOnDisk(2));
    // And the next save has nothing left to do.
    kept_.clear();
    // A conflict that was settled must not come up again: after the first save the store has to
    // regard the file as its own last state.
    const auto again = store_.SaveAll(Editor());
    EXPECT_TRUE(again.adopted.empty() && again.conflicts.empty() && kept_.empty());
  }
}

TEST_F(SheetStoreTest, TheOtherTextIsNeverOverwrittenWhenItCannotBeKept) {
  Other(3, "alt\r\n");
  store_.LoadAll();
  Other(3, "von drüben\r\n");
  store_.setBuffer(3, {"in Kladdo"});
  // Same situation as the case where both changed, but the history refuses the other program's
  // text. Writing now would destroy the sole copy of it, so the save has to fail for this sheet.
  keepFails_ = true;
  const auto result = store_.SaveAll(Editor());
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].sheet, 3);
  EXPECT_EQ(Read(3), "von drüben\r\n");
  EXPECT_EQ(store_.buffer(3), Lines{"in Kladdo"}) << "Kladdo's text stays in the program";
}

TEST_F(SheetStoreTest, AFileDeletedMeanwhileIsWrittenAgain) {
  Other(4, "bleibt\r\n");
  store_.LoadAll();
  // The buffer still equals what was loaded, so comparing texts alone would find nothing to save.
  // A missing file must count as a reason to write, and not as a foreign change to an empty sheet.
  ASSERT_EQ(::unlink(Path(4).c_str()), 0);
  store_.SaveAll(Editor());
  EXPECT_EQ(Read(4), "bleibt\r\n");
}

TEST_F(SheetStoreTest, OtherLineEndsStayUntilKladdoChangesTheText) {
  Other(5, "eins\ntwo\n");
  store_.LoadAll();
  Age(5);
  struct stat before {};
  ::stat(Path(5).c_str(), &before);
  store_.SaveAll(Editor());
  struct stat after {};
  ::stat(Path(5).c_str(), &after);
  EXPECT_EQ(Read(5), "eins\ntwo\n") << "a sheet Kladdo did not change keeps its bytes";
  EXPECT_EQ(after.st_ino, before.st_ino) << "and its inode: a program still writing it loses nothing";
  EXPECT_EQ(MTime(5), 1000000000);
  EXPECT_TRUE(kept_.empty());
  // One changed line is enough for the whole sheet to be written with "\r\n". The kept version
  // still has the plain "\n" ends, since the old bytes are stored as they were and not rebuilt
  // from the lines.
  store_.setBuffer(5, {"eins", "zwei"});
  store_.SaveAll(Editor());
  EXPECT_EQ(Read(5), "eins\r\nzwei\r\n") << "a changed text is written in Kladdo's own form";
  EXPECT_EQ(kept_, (std::vector<std::pair<int, std::string>>{{5, "eins\ntwo\n"}}));
}

TEST_F(SheetStoreTest, AShownSheetIsTakenOnlyWhileTheEditorHoldsItsSavedText) {
  Other(1, "alt\r\n");
  store_.LoadAll();
  Other(1, "neu von drüben\r\n");
  // The editor holds a line more than the saved "alt", so taking the file would lose typed text.
  // With exactly "alt" in the next call the sheet is taken, and the third call finds nothing new.
  EXPECT_TRUE(store_.TakeForeignChanges([] { return Lines{"alt", "getippt"}; }).empty());
  EXPECT_EQ(store_.TakeForeignChanges([] { return Lines{"alt"}; }), std::vector<int>{1});
  EXPECT_EQ(store_.buffer(1), Lines{"neu von drüben"});
  EXPECT_TRUE(store_.TakeForeignChanges([] { return Lines{"neu von drüben"}; }).empty());
  EXPECT_EQ(kept_, (std::vector<std::pair<int, std::string>>{{1, "alt\r\n"}})) << "Kladdo's text was kept first";
}

TEST_F(SheetStoreTest, ASheetReplacedWhileKladdoWasClosedKeepsKladdosLastTextAsAVersion) {
  QTemporaryDir state;
  const std::string seen = CloseWithLastSeen(state);
  // Drops what the save in CloseWithLastSeen() offered to the history.
  kept_.clear();
  struct Row {
    const char* name;
    std::function<void()> meanwhile;
    std::vector<std::pair<int, std::string>> kept;
  };
  // The rows build on one another. The second leaves the foreign text as the last-seen copy, so
  // when the third writes the same text again, file and copy agree and no version is due.
  const std::vector<Row> rows = {
      {"nothing happened", [] {}, {}},
      {"a sync tool replaced it (Unison -prefer)", [this] { Other(7, "vom anderen Rechner\r\n"); },
       {{7, "zuletzt in Kladdo\r\n"}}},
      {"replaced by the same text", [this] { Other(7, "vom anderen Rechner\r\n"); }, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kept_.clear();
    row.meanwhile();
    // A new store on the same folder stands for a restart. Its history callback must be in place
    // before LoadAll(), which is where the replaced text gets offered.
    SheetStore restarted(DataFolder(Dir(), "kladdo.ini"));
    restarted.setLastSeenFolder(seen);
    restarted.setKeepVersion(KeepInto(kept_));
    restarted.LoadAll();
    EXPECT_EQ(kept_, row.kept);
    restarted.RememberLastSeen();
  }
  struct stat st {};
  ASSERT_EQ(::stat(seen.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SheetStoreTest, ALastSeenTextThatCannotBeKeptStaysForTheNextStart) {
  QTemporaryDir state;
  const std::string seen = CloseWithLastSeen(state);
  Other(7, "vom anderen Rechner\r\n");
  // The failing start comes first. Its RememberLastSeen() must not replace the old copy with the
  // foreign text, or the second start would have nothing left to offer. Both rounds expect one
  // entry, because refused offers are recorded too.
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "the history takes nothing" : "the history works again");
    keepFails_ = fails;
    kept_.clear();
    SheetStore restarted(DataFolder(Dir(), "kladdo.ini"));
    restarted.setLastSeenFolder(seen);
    restarted.setKeepVersion(KeepInto(kept_));
    restarted.LoadAll();
    restarted.RememberLastSeen();
    // Offered each time until a version holds it.
    EXPECT_EQ(kept_, (std::vector<std::pair<int, std::string>>{{7, "zuletzt in Kladdo\r\n"}}));
  }
  SheetStore third(DataFolder(Dir(), "kladdo.ini"));
  third.setLastSeenFolder(seen);
  kept_.clear();
  third.setKeepVersion(KeepInto(kept_));
  third.LoadAll();
  EXPECT_TRUE(kept_.empty()) << "kept once, the old copy is gone";
}

TEST(SheetNumberDeathTest, ANumberOutsideTheTenSheetsStopsTheProgram) {
  // 0 and 11 are the nearest numbers outside the range; -1 is why the pattern allows a minus sign.
  for (const int sheet : {0, 11, -1}) {
    SCOPED_TRACE(sheet);
    EXPECT_DEATH(SheetStore::Letter(sheet), "Datenblatt -?[0-9]+ gibt es nicht");
  }
  EXPECT_EQ(SheetStore::Letter(1), "a");
  // Counting straight through the alphabet would give "j" for 10, so the letter cannot be computed
  // as 'a' plus the number less one.
  EXPECT_EQ(SheetStore::Letter(10), "k");
}

TEST_F(SheetStoreTest, AnotherTextIsTakenOnlyOnceKladdosOwnIsKept) {
  struct Row {
    const char* name;
    std::function<std::vector<int>(SheetStore&)> take;
  };
  // Both ways of taking a foreign text are held to the same rule. "unten" is the text of the shown
  // sheet 1, so sheet 6 is judged by its buffer alone.
  const std::vector<Row> rows = {
      {"while running", [](SheetStore& s) { return s.TakeForeignChanges([] { return Lines{"unten"}; }); }},
      {"at a save", [](SheetStore& s) { return s.SaveAll(Lines{"unten"}).adopted; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kept_.clear();
    Other(6, "meins\r\n");
    store_.LoadAll();
    store_.setCurrent(1);
    Other(6, "von drüben\r\n");
    keepFails_ = true;
    EXPECT_TRUE(row.take(store_).empty());
    EXPECT_EQ(store_.buffer(6), Lines{"meins"}) << "without a version nothing is replaced";
    EXPECT_EQ(Read(6), "von drüben\r\n") << "and the other text is not overwritten either";
    keepFails_ = false;
    // Nothing was written in between, so the refused attempt must not have marked the foreign text
    // as seen.
    EXPECT_EQ(row.take(store_), std::vector<int>{6});
    EXPECT_EQ(store_.buffer(6), Lines{"von drüben"});
    // The list is not cleared between the two attempts and may hold refused offers, so just the
    // last entry is compared.
    EXPECT_EQ(kept_.back(), (std::pair<int, std::string>{6, "meins\r\n"}));
  }
}

}  // namespace
}  // namespace kladdo
