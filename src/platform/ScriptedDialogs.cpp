// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ScriptedDialogs.h"

#include <fcntl.h>
#include <unistd.h>

namespace kladdo {

// Lets the program run with nobody at the screen: each call writes one block to the log through
// Append and returns at once. Questions return the answer fixed here; inputs, file names and
// version choices come back as nullopt, just as if the user had cancelled. The log is opened and
// closed again for every block, so no file stays open between calls.
ScriptedDialogs::ScriptedDialogs(std::string logPath, bool answerYes)
    : logPath_(std::move(logPath)), answerYes_(answerYes) {}

// A message "a\r\nb" becomes the lines MESSAGE, a, b and ----. With an empty text the block is
// just the kind and the closing line, which is what Note, OPEN and SAVE rely on.
void ScriptedDialogs::Append(const std::string& kind, const std::string& text) {
  std::string block = kind + "\n";
  if (!text.empty()) block += NormalizeLineEnds(text) + "\n";
  block += "----\n";
  // One write per block, so that a reader never sees half of one.
  const int fd = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // The block is lost, but the caller still gets its answer and the program runs on.
  if (fd < 0) return;
  const ssize_t written = ::write(fd, block.data(), block.size());
  (void)written;  // a test log that cannot be written only makes the test fail
  ::close(fd);
}

void ScriptedDialogs::Note(const std::string& word) { Append(word, {}); }

void ScriptedDialogs::Message(const std::string& text, Style) { Append("MESSAGE", text); }

// The default button is ignored: the fixed answer counts even where a person pressing Return would
// give the other one.
bool ScriptedDialogs::Question(const std::string& title, const std::string& text, bool) {
  Append("QUESTION", title + "\n" + text);
  return answerYes_;
}

std::optional<std::string> ScriptedDialogs::Input(const std::string& title, const std::string& prompt,
                                                  const std::string&) {
  Append("INPUT", title + "\n" + prompt);
  return std::nullopt;
}

std::optional<std::string> ScriptedDialogs::OpenFileName(const std::string&) {
  Append("OPEN", {});
  return std::nullopt;
}

std::optional<std::string> ScriptedDialogs::SaveFileName(const std::string&) {
  Append("SAVE", {});
  return std::nullopt;
}

bool ScriptedDialogs::OpenUrl(const std::string& url) {
  Append("URL", url);
  // Reported as not opened, so the caller goes the way of a failed link and no browser starts.
  return false;
}

std::optional<std::size_t> ScriptedDialogs::ChooseVersion(const std::string& title, const std::vector<VersionRow>& rows,
                                                          const std::function<std::string(std::size_t)>& preview) {
  return ChooseVersionAt(title, rows, preview, 0);
}

// The title, then the date of the version selected at first.
std::optional<std::size_t> ScriptedDialogs::ChooseVersionAt(const std::string& title,
                                                            const std::vector<VersionRow>& rows,
                                                            const std::function<std::string(std::size_t)>&,
                                                            std::size_t selected) {
  // An index past the end, as 0 is for an empty list, logs the title alone instead of reading a
  // row that is not there.
  Append("VERSIONS", selected < rows.size() ? title + "\n" + rows[selected].when : title);
  return std::nullopt;
}

}  // namespace kladdo
