// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a search of all sheets on a thread of its own, so that the window
// goes on taking keys. Its hits come back to this object's thread in
// batches, through queued calls; a new search stops the one before, whose
// hits then no longer arrive.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "search/SearchHit.h"
#include "search/SearchJob.h"

namespace kladdo {

class SearchWorker : public QObject {
  Q_OBJECT
 public:
  explicit SearchWorker(QObject* parent = nullptr);
  // Stops every search and waits for it: within a piece of text or a read.
  ~SearchWorker() override;

  void Start(SearchJob job);
  // Stops the running search without waiting for its thread.
  void Stop();
  bool running() const { return running_; }
  // True once the threads of every search begun so far have ended, also of
  // searches whose results are no longer wanted.
  bool idle() const;

 signals:
  void hitsFound(const std::vector<kladdo::SearchHit>& hits);
  void finished(const kladdo::SearchOutcome& outcome);

 private:
  struct Run {
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread thread;
  };
  // Threads of earlier searches that have ended are joined.
  void JoinEnded();

  std::vector<std::unique_ptr<Run>> runs_;
  std::uint64_t current_ = 0;  // the search whose hits are wanted
  bool running_ = false;
};

}  // namespace kladdo
