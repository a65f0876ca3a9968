// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data folder may be shared by several computers through a sync tool.
// Files that belong to one computer (its crash journals, its lock, its
// window's place) carry that computer's name, so that no computer takes
// another's for its own.
#include <string>
#include <string_view>

namespace kladdo {

// This computer's name for such files: its host name, cut to characters safe
// in a file name, and a short hash of the host name and the machine id, so
// that two computers that are both called "debian" still differ.
std::string ThisComputer();

// The same from given parts (for tests and the check above).
std::string ComputerName(std::string_view hostName, std::string_view machineId);

}  // namespace kladdo
