// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Kladdo remembers from one run to the next: the window's place, the
// font size, the last save-as path and the search text. The place is this
// computer's own; the rest lives in the settings file of the data folder.
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/SettingsFile.h"

namespace kladdo {

struct Remembered {
  std::optional<QRect> place;  // the window without its frame, moved onto a screen
  int fontSize = -1;           // -1: none stored
  std::string saveAsPath;
};

class RememberedValues {
 public:
  // `sharedPath` gives the data folder's settings file; `stateFolder` is
  // this computer's own folder for that data folder.
  RememberedValues(std::function<std::string()> sharedPath, std::function<std::string()> stateFolder);

  SettingsFile& shared() { return shared_; }

  // `now` is the window's place as it stands, `frame` the size its frame
  // adds, `areas` the free areas of the screens.
  Remembered Read(const QRect& now, QSize frame, const std::vector<QRect>& areas) const;
  void Write(const QRect& window, int editorWidth, int fontSize, const std::string& saveAsPath);

 private:
  SettingsFile shared_;
  // This computer's own remembered values (the window's place), beside the
  // shared settings file that a synced data folder takes to other computers.
  SettingsFile own_;
};

}  // namespace kladdo
