// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/FileSyncer.h"

#include <fcntl.h>
#include <unistd.h>

#include "sheets/LineFile.h"

namespace kladdo {

// Syncs files and folders on a background thread, so that EditJournal's flushes need not wait for
// the disk: Sync queues jobs, Run takes them in order, Wait blocks until none is queued or
// running.
FileSyncer::FileSyncer() : thread_([this] { Run(); }) {}

FileSyncer::~FileSyncer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void FileSyncer::Sync(int fd, const std::string& folder) {
  Job job;
  // A duplicate, closed by Run, stays valid when the caller closes its own descriptor before the
  // job's turn.
  job.fd = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  job.folder = folder;
  if (job.fd < 0 && folder.empty()) return;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void FileSyncer::Wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void FileSyncer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    // Stopping counts only once the queue is empty, so the destructor's join waits for jobs
    // already queued.
    if (jobs_.empty()) {
      if (stop_) return;
      continue;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // Sync can queue more during the slow disk work; busy_ keeps Wait blocked although the queue
    // may already be empty.
    lock.unlock();
    if (job.fd >= 0) {
      ::fdatasync(job.fd);
      ::close(job.fd);
    }
    if (!job.folder.empty()) SyncFolder(job.folder);
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace kladdo
