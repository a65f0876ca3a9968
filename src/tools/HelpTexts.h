// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed texts of the search, view and help commands.
#include <string>

namespace kladdo {

inline constexpr const char* kSearchTitle = "Suchtext";
inline constexpr const char* kSearchPrompt = "Geben Sie den Suchtext ein";
inline constexpr const char* kBrowserNotice = "Das Kladdofenster wird minimiert und der Browser geöffnet.";
inline constexpr const char* kBrowserFailed =
    "Der Browser konnt nicht geöffnet werden.\rGeb Sie in der Adressleiste des Browsers ein: ";

// The about box: ends without a line end; the line ending in "diese " keeps
// its blank and the two lines after it are indented by three blanks.
std::string AboutText();

}  // namespace kladdo
