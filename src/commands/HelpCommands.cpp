// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/HelpCommands.h"

#include <QUrl>

#include "manual/Manual.h"
#include "tools/HelpTexts.h"

#ifndef KLADDO_HOMEPAGE
#define KLADDO_HOMEPAGE ""
#endif

namespace kladdo {

HelpCommands::HelpCommands(Dialogs& dialogs, std::string cacheHome, QObject* parent)
    : QObject(parent), dialogs_(dialogs), cacheHome_(std::move(cacheHome)) {}

void HelpCommands::ShowAbout() { dialogs_.Message(AboutText(), Dialogs::Style::Lines); }

std::string HelpCommands::ManualFolder() const { return cacheHome_ + "/kladdo/handbuch"; }

std::string HelpCommands::ManualUrl() const {
  return QUrl::fromLocalFile(QString::fromStdString(ManualFolder() + "/" + kManualPage)).toString().toStdString();
}

std::string HelpCommands::HomePageUrl() const {
  const std::string fixed = KLADDO_HOMEPAGE;
  return fixed.empty() ? ManualUrl() + "#" + kMakersSection : fixed;
}

void HelpCommands::OpenWebPage(const std::string& url) {
  dialogs_.Message(kBrowserNotice);
  // The manual comes out of the program itself, so that any copy of it can
  // show it; the browser needs it as files.
  bool ready = true;
  if (url.rfind(ManualUrl(), 0) == 0) {
    if (const Result written = WriteManual(ManualFolder()); !written.ok()) {
      dialogs_.Message(written.reason(), Dialogs::Style::Error);
      ready = false;
    }
  }
  if (ready && dialogs_.OpenUrl(url))
    emit browserOpened();
  else
    dialogs_.Message(kBrowserFailed + ManualUrl());
}

}  // namespace kladdo
