// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/RememberedValues.h"

#include <sys/stat.h>

#include <filesystem>

#include "settings/WindowPlace.h"
#include "sheets/Computer.h"
#include "sheets/DataFolder.h"

namespace kladdo {

namespace {

std::string OwnSettingsPath(const std::string& stateFolder) {
  (void)MakePrivateFolder(stateFolder);  // a missing folder shows as a failed write, which is told nowhere
  return stateFolder + "/fenster-" + ThisComputer() + ".ini";
}

}  // namespace

RememberedValues::RememberedValues(std::function<std::string()> sharedPath, std::function<std::string()> stateFolder)
    : shared_(std::move(sharedPath)),
      own_([stateFolder = std::move(stateFolder)] { return OwnSettingsPath(stateFolder()); }) {}

Remembered RememberedValues::Read(const QRect& now, QSize frame, const std::vector<QRect>& areas) const {
  Remembered values;
  // A negative value means "not stored". The place is this computer's own
  // (a synced folder may come from a computer with a larger screen) and is
  // moved and cut until the window with its frame is wholly on a screen.
  const StoredPlace stored = ReadStoredPlace(shared_, own_, ThisComputer());
  if (stored.top >= 0 || stored.left >= 0 || stored.height >= 0 || stored.width >= 0) {
    const QRect place(stored.left >= 0 ? stored.left : now.x(), stored.top >= 0 ? stored.top : now.y(),
                      stored.width >= 0 ? stored.width : now.width(), stored.height >= 0 ? stored.height : now.height());
    values.place = PlaceOnScreen(place, frame, areas);
  }
  // The stored editor width is not applied: the editor fills the window's
  // client area, and a wider one would hang over its edge until the next resize.
  values.fontSize = shared_.ReadIntSetting(kKeyFontSize);
  values.saveAsPath = shared_.ReadSetting(kKeySaveAs);
  return values;
}

void RememberedValues::Write(const QRect& window, int editorWidth, int fontSize, const std::string& saveAsPath) {
  // Each file written once, in the order the keys always had.
  const SettingValues place =
      PlaceValues(StoredPlace{window.y(), window.x(), window.height(), window.width(), editorWidth});
  SettingValues shared{{kKeyFontSize, std::to_string(fontSize)}};
  shared.insert(shared.end(), place.begin(), place.end());
  shared.emplace_back(kKeySaveAs, saveAsPath);
  shared.emplace_back(kKeyPlaceComputer, ThisComputer());
  shared_.WriteSettings(shared);
  own_.WriteSettings(place);
}

}  // namespace kladdo
