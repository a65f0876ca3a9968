// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sample birthday list the help menu writes into a free sheet.
#include <string>

namespace kladdo {

// 66 lines joined by CR LF, no line break after the last. No line holds a
// number that the date scan would reject.
std::string SampleBirthdaySheet();

}  // namespace kladdo
