// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing through symbolic links only where they are the user's own: a link
// another user placed in a folder Kladdo writes to (a shared or synced
// folder, a folder root uses) must not turn a save into a write to a file
// the user never meant, least of all to another user's file when run as root.
#include <string>

#include "sheets/Result.h"

namespace kladdo {

// Whether a file may be written at `path`. Where the way to it (the folders
// on it included) passes a symbolic link, every link on the way must belong
// to the user Kladdo runs as (or to root, who owns the system's own links),
// and the file it leads to must belong to the user, or, when it does not
// exist yet, the folder it would be made in. A way without links is not
// judged here. The reason, in German, names the link.
Result MayWriteThroughLinks(const std::string& path);

// The same for a folder Kladdo makes files in (the history folder).
Result MayWriteIntoFolder(const std::string& folder);

}  // namespace kladdo
