// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boxes shown before Kladdo has a window (at start): they stand above every
// window, the always-on-top window of a running copy included.
#include <string>

namespace kladdo {

void MessageAboveAll(const std::string& title, const std::string& text);
bool QuestionAboveAll(const std::string& title, const std::string& text, bool defaultYes);

}  // namespace kladdo
