// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sample adding sheet of the help menu and the hint shown with it.
#include <string_view>

namespace kladdo {

// 38 lines joined by CR LF, without a line end after the last line. The
// amounts of the numbered lines end in column 32, so "+" pressed from
// column 27 walks the whole column.
extern const std::string_view kSampleAmountsText;

// Shown in a message box once the sample is in the editor.
extern const std::string_view kSampleAmountsMessage;

}  // namespace kladdo
