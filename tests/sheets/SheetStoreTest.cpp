// SPDX-License-Identifier: GPL-3.0-or-later
// Sheet files that another program changes while Kladdo runs: each of the
// cases of who changed what, and what a save then does.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

#include "sheets/SheetStore.h"

namespace kladdo {
namespace {

class SheetStoreTest : public ::testing::Test {
 protected:
  SheetStoreTest() : store_(DataFolder(Dir(), "kladdo.ini")) {
    store_.setKeepVersion([this](int sheet, std::string_view bytes) {
      kept_.emplace_back(sheet, std::string(bytes));
      return SheetStore::Kept{keepFails_ ? "" : "verlauf/" + std::to_string(kept_.size()), keepFails_ ? "voll" : ""};
    });
  }
  std::string Dir() const { return dir_.path().toStdString(); }
  std::string Path(int sheet) const { return Dir() + "/" + SheetStore::FileName(sheet) + ".txt"; }
  std::string Read(int sheet) const {
    std::string data, error;
    return ReadFileBytes(Path(sheet), data, error) ? data : "<missing>";
  }
  // Another program writes as sync tools do: a new file renamed over the old.
  void Other(int sheet, const std::string& bytes) { ASSERT_EQ(WriteFileAtomic(Path(sheet), bytes), ""); }
  // Back-dates a file, so that a rewrite would show in its time stamp.
  void Age(int sheet) {
    struct utimbuf old {1000000000, 1000000000};
    ::utime(Path(sheet).c_str(), &old);
  }
  std::int64_t MTime(int sheet) const {
    struct stat st {};
    ::stat(Path(sheet).c_str(), &st);
    return st.st_mtime;
  }
  Lines Editor() const { return store_.buffer(store_.current()); }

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
  EXPECT_EQ(Read(1), "") << "a sheet without a file gets one, as at the first close";
}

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
      {"only the file changed: its text is taken", true, false, "von drüben\r\n", {"von drüben"}, {}, false, true},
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
    const auto again = store_.SaveAll(Editor());
    EXPECT_TRUE(again.adopted.empty() && again.conflicts.empty() && kept_.empty());
  }
}

TEST_F(SheetStoreTest, TheOtherTextIsNeverOverwrittenWhenItCannotBeKept) {
  Other(3, "alt\r\n");
  store_.LoadAll();
  Other(3, "von drüben\r\n");
  store_.setBuffer(3, {"in Kladdo"});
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
  ASSERT_EQ(::unlink(Path(4).c_str()), 0);
  store_.SaveAll(Editor());
  EXPECT_EQ(Read(4), "bleibt\r\n");
}

TEST_F(SheetStoreTest, OtherLineEndsAreRewrittenWithoutAVersion) {
  Other(5, "eins\ntwo\n");
  store_.LoadAll();
  store_.SaveAll(Editor());
  EXPECT_EQ(Read(5), "eins\r\ntwo\r\n");
  EXPECT_TRUE(kept_.empty()) << "the text did not change";
}

TEST_F(SheetStoreTest, AShownSheetIsTakenOnlyWhileTheEditorHoldsItsSavedText) {
  Other(1, "alt\r\n");
  store_.LoadAll();
  Other(1, "neu von drüben\r\n");
  EXPECT_TRUE(store_.TakeForeignChanges([] { return Lines{"alt", "getippt"}; }).empty());
  EXPECT_EQ(store_.TakeForeignChanges([] { return Lines{"alt"}; }), std::vector<int>{1});
  EXPECT_EQ(store_.buffer(1), Lines{"neu von drüben"});
  EXPECT_TRUE(store_.TakeForeignChanges([] { return Lines{"neu von drüben"}; }).empty());
}

}  // namespace
}  // namespace kladdo
