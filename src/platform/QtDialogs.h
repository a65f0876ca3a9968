// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/Dialogs.h"

// Answers the Dialogs interface with real Qt boxes for a person at the screen. The widget given to
// the constructor is the only state, and the boxes open over it. Strings cross the interface as
// std::string, and an empty optional means that nothing was chosen.
class QWidget;

namespace kladdo {

class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}

  void Message(const std::string& text, Style style) override;
  bool Question(const std::string& title, const std::string& text, bool defaultYes) override;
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
  // Borrowed, not owned: it has to live at least as long as this object is used.
  QWidget* parent_;
};

}  // namespace kladdo
