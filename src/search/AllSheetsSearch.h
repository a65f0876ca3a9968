// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A search through all sheets and, when asked, their earlier versions: the
// shown sheet first, then the other sheets, then the versions newest first.
// Hits are handed on in batches: the first as soon as there are any, then
// every few milliseconds, so that a list can fill while the search goes on.
#include <functional>
#include <vector>

#include "search/SearchHit.h"
#include "search/SearchJob.h"

namespace kladdo {

// More hits than a list can usefully show: the search ends there.
constexpr std::size_t kMostSearchHits = 10'000;

// Runs the search on the calling thread. `stopped` is asked between pieces
// of text and between files; once it says so, nothing more is delivered.
SearchOutcome SearchAllSheets(const SearchJob& job, const std::function<bool()>& stopped,
                              const std::function<void(std::vector<SearchHit>&&)>& deliver);

}  // namespace kladdo
