// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialogs answered by a script instead of a person, for tests of the whole
// program as a process (two computers on one folder, crashes): every box's
// text is appended to a log file, questions get a fixed answer.
#include <string>

#include "platform/Dialogs.h"

namespace kladdo {

class ScriptedDialogs : public Dialogs {
 public:
  // Each entry is a line "MESSAGE" or "QUESTION", the text, and "----".
  ScriptedDialogs(std::string logPath, bool answerYes);

  // Appends a block of one word (e.g. "STARTED"), for the script to wait on.
  void Note(const std::string& word);

  void Message(const std::string& text, Style style = Style::Plain) override;
  bool Question(const std::string& title, const std::string& text, bool defaultYes = true) override;
  std::optional<std::string> Input(const std::string& title, const std::string& prompt,
                                   const std::string& preset) override;
  std::optional<std::string> OpenFileName(const std::string& preset) override;
  std::optional<std::string> SaveFileName(const std::string& preset) override;
  bool OpenUrl(const std::string& url) override;
  std::optional<std::size_t> ChooseVersion(const std::string& title, const std::vector<VersionRow>& rows,
                                           const std::function<std::string(std::size_t)>& preview) override;
  std::optional<std::size_t> ChooseVersionAt(const std::string& title, const std::vector<VersionRow>& rows,
                                             const std::function<std::string(std::size_t)>& preview,
                                             std::size_t selected) override;

 private:
  void Append(const std::string& kind, const std::string& text);

  std::string logPath_;
  bool answerYes_;
};

}  // namespace kladdo
