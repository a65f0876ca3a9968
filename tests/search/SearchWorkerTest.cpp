// SPDX-License-Identifier: GPL-3.0-or-later
// The search on its own thread: hits come back in batches to the window's
// thread, a new search drops what the one before still sends, and a worker
// that goes stops its thread.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <thread>

#include "SearchTestSupport.h"
#include "search/SearchWorker.h"

namespace kladdo::test {
namespace {

SearchJob Job(const std::string& search, const std::string& sheetA, const std::string& sheetB) {
  SearchJob job;
  job.text = search;
  job.find = FinderFor(search);
  job.shownSheet = 1;
  job.TakeSheets({sheetA, sheetB});
  return job;
}

struct Received {
  std::vector<std::string> hits;
  std::vector<SearchOutcome> outcomes;
};

void Collect(SearchWorker& worker, Received& received) {
  QObject::connect(&worker, &SearchWorker::hitsFound, &worker, [&received](const std::vector<SearchHit>& hits) {
    for (const SearchHit& hit : hits) received.hits.push_back(Describe(hit));
  });
  QObject::connect(&worker, &SearchWorker::finished, &worker,
                   [&received](const SearchOutcome& outcome) { received.outcomes.push_back(outcome); });
}

TEST(SearchWorker, HitsComeBackToThisThreadAndTheSearchEnds) {
  SearchWorker worker;
  Received received;
  Collect(worker, received);
  worker.Start(Job("tee", "Kaffee\nTee", "Tee\r\n"));
  EXPECT_TRUE(worker.running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !received.outcomes.empty(); }, 10000));
  EXPECT_EQ(received.hits, (std::vector<std::string>{"a 2:0 [Tee]", "b 1:0 [Tee]"}));
  EXPECT_EQ(received.outcomes[0].hits, 2u);
  EXPECT_FALSE(worker.running());
}

TEST(SearchWorker, ANewSearchDropsWhatTheOneBeforeStillSends) {
  SearchWorker worker;
  Received received;
  Collect(worker, received);
  worker.Start(Job("alt", "alt", "alt"));
  // The first search has sent everything; none of it is taken in yet.
  while (!worker.idle()) std::this_thread::yield();
  worker.Start(Job("neu", "neu und alt", "alt"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !received.outcomes.empty(); }, 10000));
  EXPECT_EQ(received.hits, std::vector<std::string>{"a 1:0 [neu] und alt"});
  ASSERT_EQ(received.outcomes.size(), 1u);
  EXPECT_EQ(received.outcomes[0].hits, 1u);
}

TEST(SearchWorker, StoppedNothingMoreArrives) {
  SearchWorker worker;
  Received received;
  Collect(worker, received);
  worker.Start(Job("alt", "alt", "alt"));
  while (!worker.idle()) std::this_thread::yield();
  worker.Stop();
  EXPECT_FALSE(worker.running());
  // What was sent is taken in now, and dropped.
  QCoreApplication::processEvents();
  EXPECT_TRUE(received.hits.empty());
  EXPECT_TRUE(received.outcomes.empty());
}

TEST(SearchWorker, AWorkerThatGoesStopsItsSearch) {
  std::string big;
  while (big.size() < (24u << 20)) big += "nichts zu finden hier\r\n";
  auto worker = std::make_unique<SearchWorker>();
  Received received;
  Collect(*worker, received);
  worker->Start(Job("ziel", big, big));
  worker.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(received.outcomes.empty());
}

}  // namespace
}  // namespace kladdo::test
