// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>

#include "app/PlatformChoice.h"

namespace kladdo {
namespace {

// Runs ForcedPlatform over a table of environments. "xcb" is expected when either variable points
// to Wayland and DISPLAY is set; without DISPLAY, or with QT_QPA_PLATFORM already chosen, the
// result is empty.
TEST(PlatformChoice, WaylandSessionsGoThroughXWaylandUnlessAPlatformWasChosen) {
  using Env = std::map<std::string, std::string>;
  const std::vector<std::pair<Env, std::string>> rows = {
      {{}, ""},
      {{{"DISPLAY", ":0"}}, ""},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
      {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, "xcb"},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, ""},  // no XWayland: Qt's own choice
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}}, ""},
      {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, ""},
  };
  for (const auto& [env, expected] : rows) {
    // Stands in for getenv, with nullptr for an unset name; the pointer stays valid while the row
    // exists.
    const auto get = [&env](const char* name) -> const char* {
      const auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(ForcedPlatform(get), expected) << env.size();
  }
}

}  // namespace
}  // namespace kladdo
