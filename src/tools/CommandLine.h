// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line asks for. "--help" or "--version" in first place
// print a text and end the program before any window exists; every other
// argument names a file, as it always has. After "--" the next argument is a
// file even when it looks like an option.
#include <string>
#include <vector>

namespace kladdo {

struct CommandLine {
  enum class Action { Run, Help, Version };
  Action action = Action::Run;
  // How many arguments (after the program's name) the GUI toolkit may read
  // for options of its own: those before "--".
  int toolkitArguments = 0;
  // The arguments after "--", taken as they are.
  std::vector<std::string> afterDashes;
};

// `arguments` are the command-line arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The texts of "--help" and "--version", each ending in a line end.
std::string CommandLineHelp();
std::string VersionText();

}  // namespace kladdo
