// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kladdo {

// Everything modal the program asks of the user, behind one interface so that
// tests can answer instead of a person. Texts are UTF-8; CR, LF and CR LF all
// end a line.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  enum class Style { Plain, Report, Error, Lines };

  // A box with an OK button. `Report` shows the text in a fixed-pitch font and
  // scrolls when it is long. `Lines` breaks the text only where it has line
  // ends, in a box as wide as its longest line.
  virtual void Message(const std::string& text, Style style = Style::Plain) = 0;
  // A question with the warning symbol and the buttons Yes and No; Enter
  // answers with the default.
  virtual bool Question(const std::string& title, const std::string& text, bool defaultYes = true) = 0;
  // An input box; empty when the user cancels.
  virtual std::optional<std::string> Input(const std::string& title, const std::string& prompt,
                                           const std::string& preset) = 0;
  // File dialogs preset with a path; empty when the user cancels.
  virtual std::optional<std::string> OpenFileName(const std::string& preset) = 0;
  virtual std::optional<std::string> SaveFileName(const std::string& preset) = 0;
  // Asks the desktop to open an address in the web browser.
  virtual bool OpenUrl(const std::string& url) = 0;

  // One earlier version of a text, as a list shows it.
  struct VersionRow {
    std::string when;       // date and time
    std::string firstLine;  // the first line that is not blank
    std::string size;       // "12 KB"
  };
  // Lists versions (newest first) with a preview of the selected one and
  // returns the one chosen; empty when the user cancels. `preview` gives a
  // version's text (UTF-8, LF).
  virtual std::optional<std::size_t> ChooseVersion(const std::string& title, const std::vector<VersionRow>& rows,
                                                   const std::function<std::string(std::size_t)>& preview) = 0;
  // The same with row `selected` selected at first (a hit of a search in a
  // version). Dialogs that cannot do that show the list as above.
  virtual std::optional<std::size_t> ChooseVersionAt(const std::string& title, const std::vector<VersionRow>& rows,
                                                     const std::function<std::string(std::size_t)>& preview,
                                                     std::size_t selected) {
    (void)selected;
    return ChooseVersion(title, rows, preview);
  }
};

// CR LF and lone CR become LF, the only line end Qt's widgets know.
std::string NormalizeLineEnds(const std::string& text);

}  // namespace kladdo
