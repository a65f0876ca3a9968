// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/CommandLine.h"

namespace kladdo {
namespace {

using Action = CommandLine::Action;

// What one argument list must give. toolkitArguments counts the arguments in front of the first
// "--", and afterDashes holds those behind it: "-platform offscreen -- -datei" gives 2 and
// {"-datei"}. For Help and Version only the action is compared.
struct Case {
  std::vector<std::string> arguments;
  Action action;
  int toolkitArguments;
  std::vector<std::string> afterDashes;
};

TEST(CommandLineTest, ActionsAndFileArguments) {
  const std::vector<Case> cases = {
      {{}, Action::Run, 0, {}},
      {{"--help"}, Action::Help, 0, {}},
      {{"--version"}, Action::Version, 0, {}},
      {{"--help", "notiz.txt"}, Action::Help, 0, {}},
      // Only in first place are they options; everything else is a file, as before.
      {{"notiz.txt", "--help"}, Action::Run, 2, {}},
      {{"-h"}, Action::Run, 1, {}},
      {{"--hilfe"}, Action::Run, 1, {}},
      {{"notiz.txt"}, Action::Run, 1, {}},
      // After "--" the toolkit sees nothing more and every argument is a file.
      {{"--", "--help"}, Action::Run, 0, {"--help"}},
      {{"--", "--version", "x"}, Action::Run, 0, {"--version", "x"}},
      {{"--", "--"}, Action::Run, 0, {"--"}},
      {{"--"}, Action::Run, 0, {}},
      {{"-platform", "offscreen", "--", "-datei"}, Action::Run, 2, {"-datei"}},
  };
  for (const Case& c : cases) {
    std::string name;
    // The brackets show where each argument starts and ends, so {"a b"} and {"a", "b"} look
    // different in a failure.
    for (const auto& a : c.arguments) name += "[" + a + "]";
    const CommandLine cl = ParseCommandLine(c.arguments);
    EXPECT_EQ(cl.action, c.action) << name;
    // The remaining fields matter only when the program runs, so the zeros and empty lists in the
    // Help and Version rows are not checked.
    if (c.action != Action::Run) continue;
    EXPECT_EQ(cl.toolkitArguments, c.toolkitArguments) << name;
    EXPECT_EQ(cl.afterDashes, c.afterDashes) << name;
  }
}

TEST(CommandLineTest, HelpAndVersionTexts) {
  const std::string help = CommandLineHelp();
  // The two spaces after "--" make this part match the entry of the bare separator; "--help" and
  // "--version" alone would not satisfy it.
  for (const char* part : {"Aufruf: kladdo [DATEI]", "--help", "--version", "--  ", "datenblatt", "man kladdo"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  EXPECT_EQ(help.back(), '\n');
  const std::string version = VersionText();
  // rfind with position 0 tests for a prefix: it looks at the start of the text only.
  // KLADDO_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
  EXPECT_EQ(version.rfind("Kladdo " KLADDO_VERSION "\n", 0), 0u) << version;
  EXPECT_NE(version.find("GPL-3.0-or-later"), std::string::npos);
}

}  // namespace
}  // namespace kladdo
