// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help menu's pages: "Über ...", the manual and the makers' page, both
// opened in the web browser.
#include <QObject>

#include <string>

#include "platform/Dialogs.h"

namespace kladdo {

class HelpCommands : public QObject {
  Q_OBJECT
 public:
  // The manual is written below `cacheHome` before the browser opens it.
  HelpCommands(Dialogs& dialogs, std::string cacheHome, QObject* parent = nullptr);

  void ShowAbout();
  void OpenManual() { OpenWebPage(ManualUrl()); }
  void OpenHomePage() { OpenWebPage(HomePageUrl()); }

  // The manual's page in the user's cache folder.
  std::string ManualUrl() const;
  // The makers' page: the build's own address, else the manual's section.
  std::string HomePageUrl() const;

 signals:
  // The browser opened: the window makes room for it.
  void browserOpened();

 private:
  void OpenWebPage(const std::string& url);
  std::string ManualFolder() const;

  Dialogs& dialogs_;
  std::string cacheHome_;
};

}  // namespace kladdo
