// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names sync tools give the second text of a file that two computers
// changed at the same time:
//   Syncthing  "01.sync-conflict-20261216-164510-QZ5K3BC.txt"
//   Nextcloud  "01 (conflicted copy 2026-12-16 164510).txt"
//   Dropbox    "01 (Anna's conflicted copy 2026-12-16).txt"
#include <optional>
#include <string>
#include <string_view>

namespace kladdo {

// The name of the file a conflict copy belongs to ("01.txt"), or nothing
// when `fileName` is no conflict copy.
std::optional<std::string> ConflictCopyOriginal(std::string_view fileName);

// The sheet (1..10) whose file a conflict copy belongs to, or 0.
int SheetOfConflictCopy(std::string_view fileName);

}  // namespace kladdo
