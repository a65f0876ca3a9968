// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a remembered window goes on the screens this computer has now.
#include <QRect>
#include <QSize>

#include <string>
#include <vector>

#include "settings/SettingsFile.h"

namespace kladdo {

// The window's place and the editor's width as remembered; -1 where none is.
struct StoredPlace {
  int top = -1, left = -1, height = -1, width = -1, editorWidth = -1;
};

// Each computer that shares the data folder has its own screen: its window's
// place comes back from its own file. The shared settings file keeps the
// same keys as always (an older Kladdo reads them); they count here when
// this computer wrote them last or no computer is named there, and where
// this computer has nothing of its own yet.
StoredPlace ReadStoredPlace(const SettingsFile& shared, const SettingsFile& own, const std::string& computer);
// The place's five keys and values, in the order they are stored; written to
// both files, and the computer named in the shared one (kKeyPlaceComputer).
SettingValues PlaceValues(const StoredPlace& place);

// `stored` is the window's place without its frame (x, y as the window
// system takes them for a move, which places the frame's corner there);
// `frame` the size the frame adds. The window goes on the screen area that
// holds its middle (else the one it overlaps most, else the nearest), its size
// cut to that area and its position moved until all of it is on the area.
QRect PlaceOnScreen(const QRect& stored, QSize frame, const std::vector<QRect>& areas);

}  // namespace kladdo
