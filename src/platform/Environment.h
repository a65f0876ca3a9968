// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program takes from outside: paths, arguments, the clock, the
// locale, the screen and the dialogs. Tests hand in their own.
#include <QDateTime>
#include <QLocale>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace kladdo {

struct Environment {
  std::string executablePath;          // full path of the running program
  std::vector<std::string> arguments;  // command-line arguments after the program name
  std::string dataHome;                // the user's data folder (XDG_DATA_HOME)
  std::string cacheHome;               // the user's cache folder (XDG_CACHE_HOME)
  std::string stateHome;               // the user's state folder (XDG_STATE_HOME)
  QLocale locale;
  std::function<QDateTime()> now;
  std::function<QSize()> screenSize;   // the primary screen in pixels
  // The part of the primary screen that windows may fill (without panels).
  std::function<QRect()> screenArea;
  // The free areas of all screens; when unset, only `screenArea` counts.
  std::function<std::vector<QRect>()> screenAreas;
  // When empty, the window shows real dialogs.
  std::shared_ptr<Dialogs> dialogs;

  // The environment of a real run.
  static Environment FromSystem(int argc, char** argv);
  // `screenAreas`, else `screenArea`, else none.
  std::vector<QRect> FreeScreenAreas() const;
};

// XDG_CACHE_HOME, or ~/.cache when it is unset or not absolute.
std::string UserCacheHome();

// The caption pattern "dddd dd.mm.yyyy         hh:nn:ss": the weekday in
// German whatever the locale, the time with the locale's separator.
std::string StartCaption(const QDateTime& when, const QLocale& locale);

}  // namespace kladdo
