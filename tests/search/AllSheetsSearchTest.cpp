// SPDX-License-Identifier: GPL-3.0-or-later
// A search through all sheets and their versions: the order of the hits,
// the same rules as the search in one sheet, versions read as data, the
// limit of the list, and a search given up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <map>

#include "SearchTestSupport.h"
#include "history/SheetHistory.h"
#include "search/AllSheetsSearch.h"

namespace kladdo::test {
namespace {

// Runs whole searches on sheets held in memory and on version files in a temporary folder. Job
// builds the search from the sheet texts, SearchFolder::Add writes the versions and enters them in
// the job, and RunSearch collects the batches that SearchAllSheets delivers. Describe turns hits
// into text, so order, place and content are compared at once. The SearchFolder has to live until
// the search is over, because its temporary directory goes with it. Tests that care about single
// batches or about stopping call SearchAllSheets directly.
struct VersionFile {
  int sheet;
  QDateTime time;
  // Tells apart versions of one sheet saved in the same second; the higher one is the later.
  int counter;
  std::string bytes;
};

// All versions date from December 2024, so At(13, 10) is 13.12.2024 10:00:00.
QDateTime At(int day, int hour, int minute = 0) { return QDateTime(QDate(2024, 12, day), QTime(hour, minute)); }

// Owns a temporary directory with a subfolder for the versions. outside() names a file next to
// that subfolder, for a link that leads out of it.
class SearchFolder {
 public:
  // dir_ is built before this body runs, so its path is ready here. The subfolder must exist
  // before Add writes into it.
  SearchFolder() { ::mkdir(folder().c_str(), 0700); }
  std::string folder() const { return dir_.path().toStdString() + "/verlauf"; }
  std::string outside() const { return dir_.path().toStdString() + "/anderswo.txt"; }
  // Writes the versions and names them in the job.
  void Add(SearchJob& job, const std::vector<VersionFile>& versions) const {
    job.versionFolder = folder();
    for (const VersionFile& v : versions) {
      // The file name and the entry in the job come from the same sheet, time and counter, so they
      // can't disagree.
      const std::string name = VersionName(v.sheet, v.time, v.counter);
      Write(folder() + "/" + name, v.bytes);
      // Entered in the order given, without sorting. The first case lists its versions out of
      // order, so newest first has to come from the search.
      job.versions.push_back({name, v.sheet, v.time, v.counter});
    }
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // Binary mode, so that CR, LF and broken UTF-8 reach the file as given.
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE returns from the function it stands in, which therefore has to return void. The
    // caller carries on after a failure.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

 private:
  QTemporaryDir dir_;
};

// Builds a job without versions. Sheets are numbered from 1, and those not in the map stay empty.
SearchJob Job(const std::string& search, int shown, const std::map<int, std::string>& sheets) {
  SearchJob job;
  job.text = search;
  job.find = FinderFor(search);
  job.shownSheet = shown;
  std::array<std::string_view, SheetStore::kSheetCount> texts;
  // The views point into the map and hold no text of their own, so the map must outlive their use.
  for (const auto& [sheet, text] : sheets) texts[static_cast<std::size_t>(sheet - 1)] = text;
  job.TakeSheets(texts);
  return job;
}

struct Outcome {
  std::vector<SearchHit> hits;
  // Number of deliveries, kept apart from the hits to show that a search without hits makes none.
  std::size_t batches = 0;
  SearchOutcome outcome;
};

Outcome RunSearch(
    const SearchJob& job, const std::function<bool()>& stopped = [] { return false; }) {
  Outcome run;
  run.outcome = SearchAllSheets(job, stopped, [&run](std::vector<SearchHit>&& batch) {
    ++run.batches;
    // Appends batch after batch, so the order of delivery is the order of the hits.
    for (SearchHit& hit : batch) run.hits.push_back(std::move(hit));
  });
  return run;
}

struct SearchCase {
  std::string name;
  std::string search;
  int shown;
  // The shown sheet as the editor holds it, the others as their files.
  std::map<int, std::string> sheets;
  std::vector<VersionFile> versions;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument lookup and prints the name of a case instead of its raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class AllSheetsSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(AllSheetsSearchTest, FindsEveryHitInOrder) {
  const SearchCase& c = GetParam();
  SearchFolder folder;
  SearchJob job = Job(c.search, c.shown, c.sheets);
  folder.Add(job, c.versions);
  const Outcome run = RunSearch(job);
  EXPECT_EQ(Describe(run.hits), c.expected);
  // The count in the outcome must agree with the hits delivered.
  EXPECT_EQ(run.outcome.hits, c.expected.size());
  EXPECT_FALSE(run.outcome.limited);
  EXPECT_FALSE(run.outcome.stopped);
  // Also shows that the version files were really read, which matters where no hit is expected in
  // them.
  EXPECT_EQ(run.outcome.unreadVersions, 0);
}

// Lines count from 1 and offsets from 0. A lone CR ends a line too: in "a\r\nb\rc Ziel" the hit is
// at 3:2. Bytes that are not UTF-8 count one each, so two of them and a blank give offset 3. Sheet
// 10 appears as "k", so one letter after "f" is skipped. The names of the cases become test names
// and must be unique, of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllSheetsSearchTest,
    ::testing::Values(
        // The shown sheet first, then the others from "a" to "k", then the
        // versions newest first (in one second, the later one first).
        SearchCase{
            "ShownSheetThenSheetsThenVersionsNewestFirst",
            "kaffee",
            2,
            {{1, "Kaffee\r\nTee\r\n"}, {2, "Tee\nmehr Kaffee"}, {5, "x\r\nKAFFEE und kaffee\r\n"}, {10, "kaffee"}},
            {{1, At(13, 10), 1, "alter Kaffee\r\n"},
             {3, At(14, 8), 1, "Kaffee!\r\n"},
             {2, At(1, 0), 1, "kein Tee\r\n"},
             {3, At(14, 8), 2, "noch Kaffee\r\n"}},
            {"b 2:5 mehr [Kaffee]", "a 1:0 [Kaffee]", "e 2:0 [KAFFEE] und kaffee", "e 2:11 KAFFEE und [kaffee]",
             "k 1:0 [kaffee]", "c@14.12.2024 08:00:00 1:5 noch [Kaffee]", "c@14.12.2024 08:00:00 1:0 [Kaffee]!",
             "a@13.12.2024 10:00:00 1:6 alter [Kaffee]"}},
        SearchCase{"NoHitAnywhere", "Kakao", 1, {{1, "Kaffee"}, {2, "Tee\r\n"}}, {{1, At(13, 10), 1, "Milch\r\n"}}, {}},
        SearchCase{"UmlautsAndCase",
                   "ÜBER",
                   1,
                   {{1, "über"}, {3, "Hinüber\r\n"}, {4, "UEBER uber\r\n"}},
                   {{1, At(13, 10), 1, "üBeR\r\n"}},
                   {"a 1:0 [über]", "c 1:3 Hin[über]", "a@13.12.2024 10:00:00 1:0 [üBeR]"}},
        SearchCase{"StartAndEndOfTheTexts",
                   "rand",
                   1,
                   {{1, "Rand x rand"}, {2, "Rand\r\nx\r\nRAND"}},
                   {{2, At(13, 10), 1, "rand"}},
                   {"a 1:0 [Rand] x rand", "a 1:7 Rand x [rand]", "b 1:0 [Rand]", "b 3:0 [RAND]",
                    "b@13.12.2024 10:00:00 1:0 [rand]"}},
        SearchCase{"CrLfAndLoneCr",
                   "ziel",
                   1,
                   {{1, "x\nZiel"}, {2, "a\r\nb\rc Ziel\r\n"}},
                   {{2, At(13, 10), 1, "\r\n\r\n\rZiel\r\n"}},
                   {"a 2:0 [Ziel]", "b 3:2 c [Ziel]", "b@13.12.2024 10:00:00 4:0 [Ziel]"}},
        SearchCase{"BytesThatAreNotUtf8",
                   "ziel",
                   1,
                   {{1, "\xFF\xFE Ziel"}, {6, "\xC3 Ziel \xE4\r\n"}},
                   {{6, At(13, 10), 1, "Gr\xFC\xDF Ziel\r\n"}},
                   {"a 1:3 \xFF\xFE [Ziel]", "f 1:2 \xC3 [Ziel] \xE4", "f@13.12.2024 10:00:00 1:5 Gr\xFC\xDF [Ziel]"}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST(AllSheetsSearch, TheFirstHitsComeAsSoonAsTheShownSheetIsSearched) {
  std::vector<std::vector<std::string>> batches;
  const SearchOutcome outcome = SearchAllSheets(
      Job("x", 3, {{1, "x"}, {3, "x x"}, {4, "x"}}), [] { return false; },
      [&](std::vector<SearchHit>&& hits) { batches.push_back(Describe(hits)); });
  // Guards the access to batches[0] below.
  ASSERT_FALSE(batches.empty());
  // The first batch holds both hits of sheet 3 and nothing else, although sheet 1 has a hit as
  // well. The total of 4 adds one each from sheets 1 and 4.
  EXPECT_EQ(batches[0], (std::vector<std::string>{"c 1:0 [x] x", "c 1:2 x [x]"}));
  EXPECT_EQ(outcome.hits, 4u);
}

TEST(AllSheetsSearch, AVersionThatIsALinkIsNotFollowed) {
  SearchFolder folder;
  SearchJob job = Job("geheim", 1, {});
  folder.Add(job, {{1, At(13, 10), 1, "geheim im Verlauf\r\n"}});
  // The target holds the search word too, so following the link would show up as an extra hit.
  SearchFolder::Write(folder.outside(), "geheim anderswo\r\n");
  const std::string link = folder.folder() + "/" + VersionName(1, At(14, 10), 1);
  ASSERT_EQ(::symlink(folder.outside().c_str(), link.c_str()), 0);
  // Entered like any other version, and as the newest, so the search comes to it before the real
  // file and has to go on after passing it over.
  job.versions.push_back({VersionName(1, At(14, 10), 1), 1, At(14, 10), 1});
  const Outcome run = RunSearch(job);
  EXPECT_EQ(Describe(run.hits), std::vector<std::string>{"a@13.12.2024 10:00:00 1:0 [geheim] im Verlauf"});
  EXPECT_EQ(run.outcome.unreadVersions, 1);
}

TEST(AllSheetsSearch, AVersionThatIsNoFileOrTooLargeIsNotRead) {
  SearchFolder folder;
  SearchJob job = Job("ziel", 1, {});
  folder.Add(job, {{1, At(13, 10), 1, "Ziel\r\n"}, {2, At(13, 11), 1, "großes Ziel, größer als erlaubt\r\n"}});
  // A pipe nobody writes to would hold the search up for good.
  const std::string pipe = VersionName(3, At(13, 12), 1);
  ASSERT_EQ(::mkfifo((folder.folder() + "/" + pipe).c_str(), 0600), 0);
  job.versions.push_back({pipe, 3, At(13, 12), 1});
  // In bytes: "Ziel\r\n" has 6 and is read, the second version is longer than 20 and is not.
  job.versionLimit = 20;
  const Outcome run = RunSearch(job);
  EXPECT_EQ(Describe(run.hits), std::vector<std::string>{"a@13.12.2024 10:00:00 1:0 [Ziel]"});
  // The large file and the pipe; both are counted, and neither ends the search.
  EXPECT_EQ(run.outcome.unreadVersions, 2);
}

TEST(AllSheetsSearch, TheListEndsAtItsLimit) {
  std::string many;
  // One hit per line, five more than the list takes.
  for (std::size_t i = 0; i < kMostSearchHits + 5; ++i) many += "x\r\n";
  const Outcome run = RunSearch(Job("x", 1, {{2, many}, {3, "x"}}));
  EXPECT_EQ(run.hits.size(), kMostSearchHits);
  EXPECT_EQ(run.outcome.hits, kMostSearchHits);
  EXPECT_TRUE(run.outcome.limited);
  // With one hit per line, the line number of the last hit equals the limit, so this text has to
  // change along with kMostSearchHits. Sheet 3 has a hit too, but the list is full before it.
  EXPECT_EQ(Describe(run.hits.back()), "b 10000:0 [x]");
}

// Given up after the first batch: nothing more is delivered, and the large
// texts after it are not searched to their end.
TEST(AllSheetsSearch, AStoppedSearchEndsWithinAPieceAndDeliversNothingMore) {
  std::string big;
  while (big.size() < (6u << 20)) big += "Ziel und noch mehr Text dazu\r\n";
  std::map<int, std::string> sheets;
  // Only the shown sheet is small, so the first batch comes at once and much text is still left
  // when the search is told to stop.
  for (int n = 1; n <= SheetStore::kSheetCount; ++n) sheets[n] = n == 1 ? "Ziel" : big;
  bool stop = false;
  std::size_t afterStop = 0;
  std::vector<SearchHit> delivered;
  const SearchOutcome outcome = SearchAllSheets(
      Job("ziel", 1, sheets), [&] { return stop; },
      [&](std::vector<SearchHit>&& hits) {
        // Counted before stop is set below, so the batch that causes the stop is not counted
        // itself.
        if (stop) ++afterStop;
        delivered.insert(delivered.end(), hits.begin(), hits.end());
        // The search asks through the other lambda, which reads this same variable by reference.
        stop = true;
      });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_FALSE(outcome.limited);
  EXPECT_EQ(afterStop, 0u);
  EXPECT_EQ(Describe(delivered), std::vector<std::string>{"a 1:0 [Ziel]"});
  // One piece of sheet "b" at most: it holds far fewer hits than the list's limit.
  EXPECT_LT(outcome.hits, std::size_t{(4u << 20) / 30 + 200});
}

TEST(AllSheetsSearch, AnEmptySearchTextFindsNothing) {
  const Outcome run = RunSearch(Job("", 1, {{1, "abc"}}));
  EXPECT_TRUE(run.hits.empty());
  // The callback is not called at all, not even with an empty batch.
  EXPECT_EQ(run.batches, 0u);
}

}  // namespace
}  // namespace kladdo::test
