// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchWorker.h"

#include <algorithm>

#include "search/AllSheetsSearch.h"

namespace kladdo {

// Each search gets a thread and a number of its own. Start and Stop raise current_, so results
// queued under an older number are dropped on arrival. That check runs on this object's thread and
// needs no lock as long as Start and Stop are called there too. A Run stays in runs_ until a later
// Start or the destructor has joined its thread.
SearchWorker::SearchWorker(QObject* parent) : QObject(parent) {}

SearchWorker::~SearchWorker() {
  // All are told before the first join, so that they wind down together and not one after the
  // other.
  for (const auto& run : runs_) run->stop = true;
  for (const auto& run : runs_) run->thread.join();
}

void SearchWorker::Stop() {
  ++current_;
  running_ = false;
  for (const auto& run : runs_) run->stop = true;
}

bool SearchWorker::idle() const {
  return std::all_of(runs_.begin(), runs_.end(), [](const std::unique_ptr<Run>& run) { return run->done.load(); });
}

void SearchWorker::JoinEnded() {
  std::erase_if(runs_, [](const std::unique_ptr<Run>& run) {
    if (!run->done) return false;
    run->thread.join();
    return true;
  });
}

void SearchWorker::Start(SearchJob job) {
  Stop();
  JoinEnded();
  const std::uint64_t id = current_;
  running_ = true;
  auto run = std::make_unique<Run>();
  Run* r = run.get();
  // The thread owns the job; it reaches back only through queued calls,
  // which are dropped when they come from a search that is no longer wanted.
  r->thread = std::thread([this, r, id, job = std::move(job)] {
    const SearchOutcome outcome = SearchAllSheets(
        job, [r] { return r->stop.load(std::memory_order_relaxed); },
        [this, id](std::vector<SearchHit>&& hits) {
          QMetaObject::invokeMethod(
              this,
              [this, id, hits = std::move(hits)] {
                if (id == current_) emit hitsFound(hits);
              },
              Qt::QueuedConnection);
        });
    QMetaObject::invokeMethod(
        this,
        [this, id, outcome] {
          if (id != current_) return;
          running_ = false;
          emit finished(outcome);
        },
        Qt::QueuedConnection);
    // Set last: JoinEnded joins only runs marked done, so it has next to nothing left to wait for.
    r->done = true;
  });
  runs_.push_back(std::move(run));
}

}  // namespace kladdo
