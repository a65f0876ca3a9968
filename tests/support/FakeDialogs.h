// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialogs answered by the test: every box is recorded, every answer queued.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace kladdo::testing {

class FakeDialogs : public Dialogs {
 public:
  struct Shown {
    std::string text;
    Style style;
  };

  void Message(const std::string& text, Style style) override;
  bool Question(const std::string& title, const std::string& text, bool defaultYes) override;
  std::optional<std::string> Input(const std::string& title, const std::string& prompt,
                                   const std::string& preset) override;
  std::optional<std::string> OpenFileName(const std::string& preset) override;
  std::optional<std::string> SaveFileName(const std::string& preset) override;
  bool OpenUrl(const std::string& url) override;
  std::optional<std::size_t> ChooseVersion(const std::string& title, const std::vector<VersionRow>& rows,
                                           const std::function<std::string(std::size_t)>& preview) override;

  std::vector<Shown> messages;
  std::vector<std::string> questions;  // title + "|" + text
  std::deque<bool> questionAnswers;    // an unexpected question fails the test
  std::vector<bool> questionDefaults;
  std::vector<std::string> inputPresets;
  std::deque<std::optional<std::string>> inputAnswers;
  std::vector<std::string> openPresets;
  std::deque<std::optional<std::string>> openAnswers;
  std::vector<std::string> savePresets;
  std::deque<std::optional<std::string>> saveAnswers;
  std::vector<std::string> urls;
  bool openUrlResult = true;
  std::vector<std::vector<VersionRow>> versionLists;  // every list shown
  std::vector<std::string> versionPreviews;           // the preview of each row of the last list
  std::deque<std::optional<std::size_t>> versionAnswers;
};

}  // namespace kladdo::testing
