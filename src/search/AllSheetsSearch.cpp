// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/AllSheetsSearch.h"

#include <algorithm>
#include <chrono>

#include "search/HitsInText.h"
#include "search/VersionFolder.h"

namespace kladdo {

namespace {

using Clock = std::chrono::steady_clock;
// Often enough for a list that fills smoothly, seldom enough not to keep
// the window busy with small batches.
constexpr auto kBatchInterval = std::chrono::milliseconds(30);
constexpr std::size_t kLargestBatch = 500;

class Batches {
 public:
  Batches(const std::function<void(std::vector<SearchHit>&&)>& deliver, const std::function<bool()>& stopped)
      : deliver_(deliver), stopped_(stopped) {}

  // False once the list is full.
  bool Add(SearchHit&& hit) {
    pending_.push_back(std::move(hit));
    ++count_;
    if (pending_.size() >= kLargestBatch) Deliver();
    return count_ < kMostSearchHits;
  }
  // After a text: the first hits at once, later ones after a while.
  void TextDone() {
    if (!pending_.empty() && (!delivered_ || Clock::now() - last_ >= kBatchInterval)) Deliver();
  }
  void Deliver() {
    // A search given up delivers nothing more, even from the piece it was in.
    if (pending_.empty() || stopped_()) return;
    deliver_(std::move(pending_));
    pending_ = {};
    delivered_ = true;
    last_ = Clock::now();
  }
  std::size_t count() const { return count_; }

 private:
  const std::function<void(std::vector<SearchHit>&&)>& deliver_;
  const std::function<bool()>& stopped_;
  std::vector<SearchHit> pending_;
  std::size_t count_ = 0;
  bool delivered_ = false;
  Clock::time_point last_;
};

bool NewerFirst(const SearchJob::Version& a, const SearchJob::Version& b) {
  if (a.time != b.time) return a.time > b.time;
  return a.counter > b.counter;
}

}  // namespace

SearchOutcome SearchAllSheets(const SearchJob& job, const std::function<bool()>& stopped,
                              const std::function<void(std::vector<SearchHit>&&)>& deliver) {
  SearchOutcome outcome;
  if (job.text.empty() || !job.find) return outcome;
  const bool spansLines = SpansLines(job.text);
  Batches batches(deliver, stopped);
  const auto add = [&batches](SearchHit&& hit) { return batches.Add(std::move(hit)); };
  // Ends the search, `complete` when it went through every text.
  const auto finish = [&](bool complete) {
    outcome.hits = batches.count();
    outcome.stopped = !complete && stopped();
    outcome.limited = !complete && !outcome.stopped;
    batches.Deliver();
    return outcome;
  };

  std::vector<int> order{job.shownSheet};
  for (int n = 1; n <= SheetStore::kSheetCount; ++n)
    if (n != job.shownSheet) order.push_back(n);
  for (const int sheet : order) {
    SearchHit place;
    place.sheet = sheet;
    const TextForm form = sheet == job.shownSheet ? TextForm::Editor : TextForm::File;
    if (!FindHitsInText(job.sheet(sheet), form, job.find, spansLines, place, add, stopped)) return finish(false);
    batches.TextDone();
  }

  if (job.versions.empty()) return finish(true);
  std::vector<SearchJob::Version> versions = job.versions;
  std::stable_sort(versions.begin(), versions.end(), NewerFirst);
  const VersionFolder folder(job.versionFolder);
  std::string bytes;
  for (const SearchJob::Version& version : versions) {
    if (stopped()) return finish(false);
    if (!folder.Read(version.name, job.versionLimit, bytes, stopped)) {
      if (stopped()) return finish(false);
      ++outcome.unreadVersions;
      continue;
    }
    SearchHit place;
    place.sheet = version.sheet;
    place.versionPath = job.versionFolder + "/" + version.name;
    place.versionTime = version.time;
    if (!FindHitsInText(bytes, TextForm::File, job.find, spansLines, place, add, stopped)) return finish(false);
    batches.TextDone();
  }
  return finish(true);
}

}  // namespace kladdo
