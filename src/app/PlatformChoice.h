// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Staying on top and coming back at a stored position need X11: in a Wayland
// session Kladdo runs through XWayland when nothing chose a platform.
#include <functional>
#include <string>

namespace kladdo {

// The Qt platform to force, or "" to leave Qt's own choice.
inline std::string ForcedPlatform(const std::function<const char*(const char*)>& getenv) {
  const auto set = [&](const char* name) {
    const char* v = getenv(name);
    return v && *v;
  };
  if (set("QT_QPA_PLATFORM")) return {};
  const char* session = getenv("XDG_SESSION_TYPE");
  const bool wayland = set("WAYLAND_DISPLAY") || (session && std::string(session) == "wayland");
  return wayland && set("DISPLAY") ? "xcb" : "";
}

}  // namespace kladdo
