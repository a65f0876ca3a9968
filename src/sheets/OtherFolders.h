// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sheets in a data folder other than the one Kladdo writes to: beside the
// program on a read-only medium, or in the user's folder after a move back.
#include <string>
#include <vector>

#include "sheets/SheetStore.h"

namespace kladdo {

// A data folder that can be read but not written (a read-only medium): its
// sheets are copied into the folder Kladdo writes to, unless the text there
// is newer; a text replaced there is kept first through `keep`. Returns the
// sheets copied.
std::vector<int> TakeOverSheets(const std::string& readOnlyFolder, const SheetStore& store,
                                const SheetStore::KeepVersion& keep);

// Sheets whose file in `other` is newer than the one in `store`'s folder and
// holds another text.
std::vector<int> NewerSheetsIn(const std::string& other, const SheetStore& store);

}  // namespace kladdo
