// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDialogs.h"

#include <gtest/gtest.h>

namespace kladdo::testing {

namespace {
// Takes the oldest queued answer. With none left it records a failure without stopping the test
// and returns the fallback, so the code under test goes on as after a "no" or a cancelled box.
template <typename T>
T Next(std::deque<T>& answers, const char* what, T fallback) {
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected " << what;
    return fallback;
  }
  // Copied first, because pop_front destroys the element that front refers to.
  T a = answers.front();
  answers.pop_front();
  return a;
}
}  // namespace

void FakeDialogs::Message(const std::string& text, Style style) { messages.push_back({text, style}); }

// Text and default are recorded together before the answer is taken, so questions[i] and
// questionDefaults[i] belong to the same box, even one that had no answer queued.
bool FakeDialogs::Question(const std::string& title, const std::string& text, bool defaultYes) {
  questions.push_back(title + "|" + text);
  questionDefaults.push_back(defaultYes);
  return Next(questionAnswers, "question", false);
}

std::optional<std::string> FakeDialogs::Input(const std::string&, const std::string&, const std::string& preset) {
  inputPresets.push_back(preset);
  // The type is spelled out because T cannot be deduced from std::nullopt. A queued nullopt is a
  // cancelled box; an empty queue is a failure.
  return Next<std::optional<std::string>>(inputAnswers, "input box", std::nullopt);
}

std::optional<std::string> FakeDialogs::OpenFileName(const std::string& preset) {
  openPresets.push_back(preset);
  return Next<std::optional<std::string>>(openAnswers, "open dialog", std::nullopt);
}

std::optional<std::string> FakeDialogs::SaveFileName(const std::string& preset) {
  savePresets.push_back(preset);
  return Next<std::optional<std::string>>(saveAnswers, "save dialog", std::nullopt);
}

// Needs no queued answer: each call returns openUrlResult, which a test sets to false to play a
// failed opening.
bool FakeDialogs::OpenUrl(const std::string& url) {
  urls.push_back(url);
  return openUrlResult;
}

std::optional<std::size_t> FakeDialogs::ChooseVersion(const std::string&, const std::vector<VersionRow>& rows,
                                                      const std::function<std::string(std::size_t)>& preview) {
  versionLists.push_back(rows);
  // Only the last list's previews are kept. They are fetched for every row during the call, as the
  // callback need not outlive it.
  versionPreviews.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) versionPreviews.push_back(preview(i));
  return Next<std::optional<std::size_t>>(versionAnswers, "version list", std::nullopt);
}

}  // namespace kladdo::testing
