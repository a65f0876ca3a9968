// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/CommandLine.h"

#include <algorithm>

#ifndef KLADDO_VERSION
// Sorts the arguments into an action, a count for the toolkit and the list after "--", and
// supplies the help and version texts. The parser prints nothing and opens no file; it reports
// what was asked, and acting on it is up to the caller. An argument it does not know is no error
// here, it just stays in the counted part.
#define KLADDO_VERSION "0"
#endif

namespace kladdo {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  // Only the first place counts: with "a.txt --help" the action stays Run and both arguments are
  // counted for the toolkit.
  if (!arguments.empty() && arguments.front() == "--help") {
    result.action = CommandLine::Action::Help;
    return result;
  }
  if (!arguments.empty() && arguments.front() == "--version") {
    result.action = CommandLine::Action::Version;
    return result;
  }
  const auto dashes = std::find(arguments.begin(), arguments.end(), "--");
  // Without "--" the search gives end(), so all arguments are counted. "a.txt -- -b" gives 1 and
  // the list "-b"; a second "--" is kept in the list like any other argument.
  result.toolkitArguments = static_cast<int>(dashes - arguments.begin());
  if (dashes != arguments.end()) result.afterDashes.assign(dashes + 1, arguments.end());
  return result;
}

std::string CommandLineHelp() {
  return "Aufruf: kladdo [DATEI]\n"
         "        kladdo -- DATEI\n"
         "        kladdo --help | --version\n"
         "\n"
         "Kladdo ist ein kleiner Notizblock mit zehn Datenblättern (a bis i und k),\n"
         "dessen Fenster immer im Vordergrund bleibt. Beim Wechsel des Datenblatts\n"
         "und beim Schließen wird alles gespeichert.\n"
         "\n"
         "  DATEI      Textdatei, die beim Start in Datenblatt \"a\" gezeigt wird;\n"
         "             \"Speichern als ...\" schreibt sie jedes Mal mit.\n"
         "  --         das nächste Argument ist eine Datei, auch wenn es mit - beginnt\n"
         "  --help     diese Hilfe zeigen und beenden\n"
         "  --version  Version und Lizenz zeigen und beenden\n"
         "\n"
         "Die Datenblätter liegen im Ordner \"datenblatt\" neben dem Programm oder,\n"
         "wenn dort nicht geschrieben werden kann (etwa nach einer Installation),\n"
         "in ~/.local/share/kladdo/datenblatt.\n"
         "\n"
         "Mehr: \"man kladdo\" und im Programm \"?\" > \"Kladdo-Seite (Handbuch)\".\n";
}

std::string VersionText() {
  return "Kladdo " KLADDO_VERSION "\n"
         "Lizenz: GNU GPL, Version 3 oder später (GPL-3.0-or-later).\n"
         "Dies ist freie Software: Sie dürfen sie ändern und weitergeben.\n"
         "Es gibt keine Gewährleistung, soweit das Gesetz es zulässt.\n";
}

}  // namespace kladdo
