// SPDX-License-Identifier: GPL-3.0-or-later
// The history of replaced texts: names a person can read, the pruning rule,
// the size bound, and what is not kept twice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include "history/SheetHistory.h"
#include "sheets/LineFile.h"

namespace kladdo {
namespace {

// Tests the history of kept texts from its pure rules up to the files on disk. The first tests
// need no folder: they check version names, which versions pruning keeps, which ones a size bound
// removes, and how sizes are written. The later ones run SheetHistory in a temporary folder with a
// clock the test sets, keeping texts and then listing or reading back what is in the subfolder
// verlauf. Fixed times parsed from text make ages and file names the same on every run.
QDateTime At(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm"); }

// Sheet 10 is k because the letter j is left out, and so a name starting with j is refused.
// Counter 1 is written without a suffix, so "_1" is refused as well and a version has one
// spelling. Month 13, a temporary ending and a space in place of the underscore must not pass
// either.
TEST(HistoryNames, ReadLikeSheetAndTimeAndParseBack) {
  const QDateTime t = At("2026-12-16 06:34");
  EXPECT_EQ(VersionName(1, t, 1), "a_2026-12-16_06-34-00.txt");
  EXPECT_EQ(VersionName(10, t, 3), "k_2026-12-16_06-34-00_3.txt");
  for (int sheet : {1, 9, 10})
    for (int counter : {1, 2, 12}) {
      // Sheets 9 and 10 lie on both sides of the skipped letter, and counter 12 checks that more
      // than one digit is read.
      const auto v = ParseVersionName(VersionName(sheet, t, counter));
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(v->sheet, sheet);
      EXPECT_EQ(v->time, t);
      EXPECT_EQ(v->counter, counter);
    }
  for (const char* other : {"j_2026-12-16_06-34-00.txt", "a_2026-13-16_06-34-00.txt", "a_2026-12-16_06-34-00_1.txt",
                            "a_2026-12-16_06-34-00.txt.neu-Ab12cd", "a_2026-12-16_06-34-00_x.txt", "01.txt",
                            "a_2026-12-16 06-34-00.txt"})
    EXPECT_FALSE(ParseVersionName(other).has_value()) << other;
}

struct PruneCase {
  const char* name;
  // The flag says whether the version is expected to stay, in the same order as the versions.
  std::vector<std::pair<const char*, bool>> versions;  // newest first: time, stays
};

TEST(HistoryPruning, KeepsTheRecentAllThenOneADayThenOneAMonthAndAlwaysTheNewestTen) {
  const QDateTime now = At("2026-12-16 12:00");
  // Ten versions from the last ten minutes use up the places that are kept regardless of age, so
  // what is added behind them is judged by the age rules alone.
  std::vector<std::pair<const char*, bool>> ten;
  for (const char* t : {"2026-12-16 11:59", "2026-12-16 11:58", "2026-12-16 11:57", "2026-12-16 11:56",
                        "2026-12-16 11:55", "2026-12-16 11:54", "2026-12-16 11:53", "2026-12-16 11:52",
                        "2026-12-16 11:51", "2026-12-16 11:50"})
    ten.push_back({t, true});
  // Works on a copy of ten, so the cases don't add to each other, and appends the older ones to
  // keep the order newest first.
  auto withTen = [&ten](std::vector<std::pair<const char*, bool>> older) {
    auto all = ten;
    all.insert(all.end(), older.begin(), older.end());
    return all;
  };
  // Two days before now is 14 December 12:00, so 12:10 stays while 11:30 goes, its day already
  // having 12:30. Sixty days back is 17 October: 20 October is still judged by day, whereas 3
  // August loses to 15 August of the same month. The last case has three versions of one day,
  // which stay since they are fewer than ten.
  const std::vector<PruneCase> cases = {
      {"everything of the last two days", withTen({{"2026-12-15 09:00", true}, {"2026-12-14 12:30", true},
                                                   {"2026-12-14 12:10", true}})},
      {"then the newest of each day", withTen({{"2026-12-10 18:00", true}, {"2026-12-10 09:00", false},
                                               {"2026-12-09 23:59", true}, {"2026-10-20 10:00", true},
                                               {"2026-10-20 08:00", false}})},
      {"a day partly inside the two days keeps its young part",
       withTen({{"2026-12-14 12:30", true}, {"2026-12-14 11:30", false}})},
      {"after sixty days the newest of each month",
       withTen({{"2026-08-15 10:00", true}, {"2026-08-03 10:00", false}, {"2026-07-31 10:00", true},
                {"2025-01-05 10:00", true}, {"2025-01-04 10:00", false}})},
      {"the newest ten stay, however old",
       {{"2020-01-01 10:00", true}, {"2020-01-01 09:00", true}, {"2020-01-01 08:00", true}}},
  };
  for (const PruneCase& c : cases) {
    std::vector<HistoryVersion> versions;
    std::vector<bool> expected;
    for (const auto& [time, stays] : c.versions) {
      versions.push_back({"", 1, At(time), 1, 10});
      expected.push_back(stays);
    }
    EXPECT_EQ(VersionsToKeep(versions, now), expected) << c.name;
  }
}

// The 4200 bytes fall to 4100 without a11 and to 4000 without a10, which is within 4050, so
// removal stops there. With a bound of 1 the same two go and no more, because the other ten of
// sheet a and the three of sheet b are protected.
TEST(HistoryPruning, TheSizeBoundRemovesTheOldestButNeverOneOfTheNewestTen) {
  std::vector<std::vector<HistoryVersion>> bySheet(2);
  for (int i = 0; i < 12; ++i)
    bySheet[0].push_back({"a" + std::to_string(i), 1, At("2026-12-16 12:00").addDays(-i), 1, 100});
  for (int i = 0; i < 3; ++i)
    bySheet[1].push_back({"b" + std::to_string(i), 2, At("2020-01-01 12:00").addDays(-i), 1, 1000});
  // 1200 + 3000 bytes; a bound of 4050 needs two of sheet a's oldest to go,
  // sheet b's (older, larger) are among its newest ten.
  const auto remove = VersionsOverBound(bySheet, 4050);
  ASSERT_EQ(remove.size(), 2u);
  // The oldest comes first: a11 lies eleven days back, a10 ten.
  EXPECT_EQ(remove[0].path, "a11");
  EXPECT_EQ(remove[1].path, "a10");
  EXPECT_TRUE(VersionsOverBound(bySheet, 1).size() == 2u) << "beyond the newest ten there is nothing to give";
}

// 12 * 1024 + 600 bytes are about 12.6 KB and are rounded to 13, while megabytes keep one decimal
// after a comma. 1023 is the last size given in bytes, and a single byte gets its own word.
TEST(HistorySizes, ReadAsPeopleReadThem) {
  const std::vector<std::pair<std::uint64_t, std::string>> rows = {
      {0, "0 Bytes"}, {1, "1 Byte"}, {1023, "1023 Bytes"}, {1024, "1 KB"}, {12 * 1024 + 600, "13 KB"},
      {1024 * 1024, "1,0 MB"}, {3565158, "3,4 MB"}};
  for (const auto& [bytes, text] : rows) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

class SheetHistoryTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.path().toStdString(); }
  // Has to stay above history_: members are initialised in the order they are declared, and
  // Folder() already reads dir_ when history_ is built.
  QTemporaryDir dir_;
  QDateTime now_ = At("2026-12-16 06:34");
  // The clock returns now_ as it stands when it is called, so a test moves time on by assigning to
  // now_.
  SheetHistory history_{Folder(), [this] { return now_; }};
};

// The clock stands still for the first texts, so "zwei" would get the same name as "eins" and
// receives counter 2. Keeping the same text again returns the existing path, and a blank text is
// no error but gives an empty path.
TEST_F(SheetHistoryTest, KeepsEachNewTextOnceAndNoBlankOnes) {
  const auto first = history_.Keep(1, "eins\r\n");
  EXPECT_EQ(first.reason(), "");
  EXPECT_EQ(first.path, Folder() + "/verlauf/a_2026-12-16_06-34-00.txt");
  EXPECT_EQ(history_.Keep(1, "eins\r\n").path, first.path) << "the same text is not kept twice";
  const auto second = history_.Keep(1, "zwei\r\n");
  EXPECT_EQ(second.path, Folder() + "/verlauf/a_2026-12-16_06-34-00_2.txt");
  EXPECT_EQ(history_.Keep(1, " \r\n\r\n").path, "") << "blank texts are not worth a version";
  now_ = now_.addSecs(60);
  ASSERT_TRUE(history_.Keep(2, "anderes Blatt\r\n").ok());
  const auto a = history_.List(1);
  ASSERT_EQ(a.size(), 2u);
  // Both versions carry the same time, so the higher counter has to decide which is newer.
  EXPECT_EQ(a[0].path, second.path) << "newest first";
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(a[1].path, bytes).ok());
  EXPECT_EQ(bytes, "eins\r\n");
  EXPECT_EQ(history_.ListAll().size(), 3u);
}

// The newest version is compared with a new text a piece of 1 MB at a time:
// a big text is kept again exactly when it differs, wherever the difference is.
TEST_F(SheetHistoryTest, ABigTextIsKeptAgainExactlyWhenItDiffers) {
  const std::string big = std::string(3 * 1024 * 1024 + 17, 'x') + "\r\n";
  std::string lastPiece = big;
  // The last three bytes are x, CR and LF, so this changes the final x, which lies in the short
  // piece after 3 MB.
  lastPiece[big.size() - 3] = 'y';
  std::string pieceStart = big;
  // Index 1024 * 1024 is the first byte of the second piece. The length stays that of big in both
  // variants, so a comparison of sizes could not tell them apart.
  pieceStart[1024 * 1024] = 'y';
  const auto first = history_.Keep(1, big);
  ASSERT_TRUE(first.ok());
  struct Row {
    const char* name;
    const std::string* text;
    bool kept;  // a new version
  };
  // Carries the path of the version kept last from row to row. The order of the rows matters, as a
  // text is compared with the newest version: lastPiece is new the first time and a repeat the
  // second.
  std::string newest = first.path;
  for (const Row& row : {Row{"the same text", &big, false}, Row{"one byte other in the last piece", &lastPiece, true},
                         Row{"that text again", &lastPiece, false},
                         Row{"one byte other where a piece begins", &pieceStart, true}}) {
    const auto kept = history_.Keep(1, *row.text);
    ASSERT_TRUE(kept.ok()) << row.name;
    EXPECT_EQ(kept.path != newest, row.kept) << row.name;
    newest = kept.path;
  }
  EXPECT_EQ(history_.List(1).size(), 3u);
}

TEST_F(SheetHistoryTest, PrunesWhenItKeepsANewVersion) {
  // The old versions are written directly and not through Keep, so the folder has to be made here
  // first.
  QDir().mkpath(QString::fromStdString(Folder() + "/verlauf"));
  for (int day = 100; day < 112; ++day)
    ASSERT_TRUE(WriteFileAtomic(Folder() + "/verlauf/" + VersionName(3, now_.addDays(-day), 1), "alt\r\n").ok());
  // Twelve old ones from late August to early September: the new one and
  // nine old ones are the newest ten; the three oldest are in August, which
  // keeps its newest (31 August) among those ten.
  ASSERT_TRUE(history_.Keep(3, "neu\r\n").ok());
  const auto kept = history_.List(3);
  ASSERT_EQ(kept.size(), 10u);
  // The new text and the versions 100 to 108 days old make ten, so the last one listed is 108 days
  // old. Those of 109, 110 and 111 days are gone.
  EXPECT_EQ(kept.back().time, now_.addDays(-108));
}

// A link named like a version leads to someone else's file: it is neither
// listed, previewed nor searched, and pruning leaves it alone.
TEST_F(SheetHistoryTest, ALinkNamedLikeAVersionIsNotAVersion) {
  const std::string folder = Folder() + "/verlauf";
  QDir().mkpath(QString::fromStdString(folder));
  ASSERT_TRUE(WriteFileAtomic(Folder() + "/fremd.txt", "fremder Text\r\n").ok());
  // Dated one day later than the real version, so it would be listed first if links were taken.
  const std::string link = folder + "/" + VersionName(1, now_.addDays(-1), 1);
  ASSERT_EQ(::symlink((Folder() + "/fremd.txt").c_str(), link.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(folder + "/" + VersionName(1, now_.addDays(-2), 1), "eigen\r\n").ok());
  const auto listed = history_.List(1);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].time, now_.addDays(-2));
  // Listing skips the link but must not remove it.
  EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
}

// The empty line and the one of blanks are skipped, and the blanks around the word are cut off.
TEST_F(SheetHistoryTest, TheFirstLineShownIsTheFirstThatIsNotBlank) {
  const auto kept = history_.Keep(1, "\r\n   \r\n  Einkaufsliste  \r\nBrot\r\n");
  EXPECT_EQ(VersionFirstLine(kept.path), "Einkaufsliste");
  // The ä takes bytes 101 and 102, so a limit of 101 would split it. The cut moves back to 100
  // bytes, and the ellipsis is added beyond the limit.
  const auto longLine = history_.Keep(1, std::string(100, 'x') + "\xC3\xA4\r\n");
  EXPECT_EQ(VersionFirstLine(longLine.path, 101), std::string(100, 'x') + "…") << "not cut inside a character";
}

}  // namespace
}  // namespace kladdo
