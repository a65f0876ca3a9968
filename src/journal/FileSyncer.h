// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Flushes files to the disk on a thread of its own, so that waiting for the
// disk never holds up typing. Writing (into the page cache) stays with the
// caller: what is written survives a killed process at once, and a power
// cut once the syncer got to it, normally within milliseconds.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace kladdo {

class FileSyncer {
 public:
  FileSyncer();
  ~FileSyncer();  // finishes what was asked

  // Syncs the data of the open file `fd` (a copy of the descriptor is taken),
  // and the folder when not empty (after a file was created or renamed).
  void Sync(int fd, const std::string& folder = {});
  // Waits until everything asked so far is done.
  void Wait();

 private:
  struct Job {
    int fd = -1;
    std::string folder;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kladdo
