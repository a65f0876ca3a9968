// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The German manual, compiled into the program as a Qt resource, so that
// every copy of the binary can show it. A browser needs it as files: they are
// written into a folder of the user's cache.
#include <string>

#include "sheets/Result.h"

namespace kladdo {

inline constexpr const char* kManualPage = "handbuch.html";
// The section that says who makes Kladdo, under which licence, and how to
// report a fault.
inline constexpr const char* kMakersSection = "wer-macht-kladdo";

// Writes the manual's page and pictures into `folder` (made when missing);
// files that already hold the same bytes are left alone. Returns the empty
// text on success, otherwise the reason in German.
Result WriteManual(const std::string& folder);

// The manual's page as it is compiled in (for tests and checks).
std::string ManualPageText();

}  // namespace kladdo
