// SPDX-License-Identifier: GPL-3.0-or-later
// A remembered window place on the screens this computer has, and whose
// place counts when a synced data folder is shared by two computers.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include "settings/SettingsFile.h"
#include "settings/WindowPlace.h"

namespace kladdo {
namespace {

TEST(WindowPlace, TheWindowEndsWhollyOnAScreen) {
  const QSize frame(10, 30);
  const QRect laptop(0, 0, 1366, 728);
  const std::vector<QRect> twoScreens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
  struct Row {
    const char* name;
    QRect stored;
    std::vector<QRect> areas;
    QRect expected;
  };
  const std::vector<Row> rows = {
      {"fits: stays as it was", QRect(100, 50, 800, 600), {laptop}, QRect(100, 50, 800, 600)},
      {"the desktop's place on the laptop", QRect(2100, 1100, 876, 587), {laptop}, QRect(480, 111, 876, 587)},
      {"larger than the screen: cut and put in the corner", QRect(300, 200, 4000, 3000), {laptop},
       QRect(0, 0, 1356, 698)},
      {"left of the screen", QRect(-500, 10, 400, 300), {laptop}, QRect(0, 10, 400, 300)},
      {"on the second screen: stays there", QRect(2000, 100, 800, 600), twoScreens, QRect(2000, 100, 800, 600)},
      {"hanging off the second screen's right edge", QRect(2900, 100, 800, 600), twoScreens,
       QRect(2390, 100, 800, 600)},
      {"below both screens: onto the one it is nearest", QRect(2100, 1500, 800, 600), twoScreens,
       QRect(2100, 394, 800, 600)},
      {"no screen known: as stored", QRect(2100, 1100, 876, 587), {}, QRect(2100, 1100, 876, 587)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QRect placed = PlaceOnScreen(row.stored, frame, row.areas);
    EXPECT_EQ(placed, row.expected);
    if (!row.areas.empty()) {
      const QRect outer(placed.topLeft(), placed.size() + frame);
      bool whollyOnOne = false;
      for (const QRect& a : row.areas) whollyOnOne = whollyOnOne || a.contains(outer);
      EXPECT_TRUE(whollyOnOne);
    }
  }
}

TEST(WindowPlace, EachComputerGetsItsOwnPlaceBackAndAnOlderFolderStillWorks) {
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  SettingsFile shared([d] { return d + "/kladdo.ini"; });
  SettingsFile laptop([d] { return d + "/fenster-laptop.ini"; });
  SettingsFile desktop([d] { return d + "/fenster-desktop.ini"; });

  // A folder an older Kladdo wrote: its keys count on every computer.
  shared.WriteIntSetting(kKeyTop, 40);
  shared.WriteIntSetting(kKeyLeft, 50);
  EXPECT_EQ(ReadStoredPlace(shared, laptop, "laptop").top, 40);
  EXPECT_EQ(ReadStoredPlace(shared, desktop, "desktop").left, 50);
  EXPECT_EQ(ReadStoredPlace(shared, desktop, "desktop").height, -1);

  // What a close writes: the place into both files, the computer's name into the shared one.
  const auto close = [&shared](SettingsFile& own, const std::string& computer, const StoredPlace& place) {
    SettingValues values = PlaceValues(place);
    own.WriteSettings(values);
    values.emplace_back(kKeyPlaceComputer, computer);
    shared.WriteSettings(values);
  };
  close(laptop, "laptop", StoredPlace{10, 20, 500, 600, 600});
  close(desktop, "desktop", StoredPlace{1100, 2100, 900, 1200, 1200});
  // The shared keys keep their meaning: the last window closed.
  EXPECT_EQ(shared.ReadIntSetting(kKeyLeft), 2100);
  const StoredPlace l = ReadStoredPlace(shared, laptop, "laptop");
  EXPECT_EQ((std::vector<int>{l.top, l.left, l.height, l.width, l.editorWidth}),
            (std::vector<int>{10, 20, 500, 600, 600}));
  EXPECT_EQ(ReadStoredPlace(shared, desktop, "desktop").left, 2100);
  // A new computer starts from the shared place (and puts it on its screen).
  SettingsFile fresh([d] { return d + "/fenster-neu.ini"; });
  EXPECT_EQ(ReadStoredPlace(shared, fresh, "neu").left, 2100);
}

TEST(WindowPlace, AValueStoredAlreadyIsNotWrittenAgain) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/kladdo.ini";
  SettingsFile settings([path] { return path; });
  settings.WriteIntSetting(kKeyTop, 7);
  ASSERT_TRUE(WriteFileAtomic(path, "").ok());  // gone from under us: the next write must show
  settings.WriteIntSetting(kKeyTop, 7);
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), 7) << "a missing value is written";
  struct stat before {};
  ::stat(path.c_str(), &before);
  settings.WriteIntSetting(kKeyTop, 7);
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino) << "the same value leaves the file alone";
}

}  // namespace
}  // namespace kladdo
