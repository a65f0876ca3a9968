// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/WindowPlace.h"

#include <algorithm>

namespace kladdo {

namespace {
// Turns the remembered window place into five settings and back, and fits it to the screens there
// are now. The order of the keys here ties both directions together, since reading and writing
// walk them by index through Field. PlaceOnScreen works on its own: it picks one screen area and
// then cuts and moves the window into it.
constexpr const char* kPlaceKeys[] = {kKeyTop, kKeyLeft, kKeyHeight, kKeyWidth, kKeyEditorWidth};

// The order must match kPlaceKeys, or values would be stored under another field's key.
int& Field(StoredPlace& p, int i) {
  int* fields[] = {&p.top, &p.left, &p.height, &p.width, &p.editorWidth};
  return *fields[i];
}
}  // namespace

StoredPlace ReadStoredPlace(const SettingsFile& shared, const SettingsFile& own, const std::string& computer) {
  const std::string writer = shared.ReadSetting(kKeyPlaceComputer);
  const bool sharedIsOurs = writer.empty() || writer == computer;
  StoredPlace place;
  for (int i = 0; i < 5; ++i) {
    const int mine = own.ReadIntSetting(kPlaceKeys[i]);
    const int common = shared.ReadIntSetting(kPlaceKeys[i]);
    // Decided field by field. When another computer wrote the shared file, an own 40 beats a
    // shared 900, but an own -1 still takes the 900.
    Field(place, i) = sharedIsOurs || mine < 0 ? common : mine;
  }
  return place;
}

SettingValues PlaceValues(const StoredPlace& place) {
  StoredPlace copy = place;
  SettingValues values;
  for (int i = 0; i < 5; ++i) values.emplace_back(kPlaceKeys[i], std::to_string(Field(copy, i)));
  return values;
}



namespace {
long long Overlap(const QRect& a, const QRect& b) {
  const QRect both = a.intersected(b);
  // Widened before the multiplication, so the area is not computed in int.
  return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}
}  // namespace

QRect PlaceOnScreen(const QRect& stored, QSize frame, const std::vector<QRect>& areas) {
  std::vector<QRect> usable;
  for (const QRect& a : areas)
    if (!a.isEmpty()) usable.push_back(a);
  if (usable.empty()) return stored;
  const QRect outer(stored.topLeft(), stored.size() + frame);
  const QRect* area = nullptr;
  for (const QRect& a : usable)
    if (a.contains(outer.center())) area = &a;
  if (!area) {
    // The screen it overlaps most; off every screen, the nearest one.
    const auto distance = [&outer](const QRect& a) { return (a.center() - outer.center()).manhattanLength(); };
    area = &usable.front();
    for (const QRect& a : usable) {
      const long long more = Overlap(a, outer) - Overlap(*area, outer);
      // Distance counts only while neither area touches the window; with equal real overlap the
      // earlier area stays.
      if (more > 0 || (more == 0 && Overlap(a, outer) == 0 && distance(a) < distance(*area))) area = &a;
    }
  }
  // The inner max keeps the upper bound at 1 or more, because std::clamp needs low <= high even
  // when the frame is larger than the area.
  const int width = std::clamp(stored.width(), 1, std::max(area->width() - frame.width(), 1));
  const int height = std::clamp(stored.height(), 1, std::max(area->height() - frame.height(), 1));
  // QRect::right() is left + width - 1, hence the + 1. In an area from 0 to 1919, a window 800
  // wide with a frame of 10 may start at 1110 at most. Without enough room, the left edge wins.
  const int x = std::clamp(stored.x(), area->left(), std::max(area->left(), area->right() + 1 - width - frame.width()));
  const int y = std::clamp(stored.y(), area->top(), std::max(area->top(), area->bottom() + 1 - height - frame.height()));
  return QRect(x, y, width, height);
}

}  // namespace kladdo
