// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/Computer.h"

#include <QByteArray>
#include <QString>
#include <QSysInfo>

#include <cstdio>

#include "sheets/TextHash.h"

namespace kladdo {

// Builds a name for this computer that can stand in a file name: the first 40 bytes of the host
// name, other characters turned to underscores, plus a hash tag. The tag is made from the uncut
// host name and the machine id. ThisComputer keeps the result for the whole run.
std::string ComputerName(std::string_view hostName, std::string_view machineId) {
  std::string name;
  for (const char c : hostName.substr(0, 40)) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_';
    name += safe ? c : '_';
  }
  if (name.empty() || name[0] == '.') name.insert(0, "rechner");
  std::string both(hostName);
  // The separator keeps "ab" + "c" apart from "a" + "bc".
  both += '\n';
  both += machineId;
  // Six hex digits and the closing zero need seven bytes; the mask keeps it at six.
  char tag[8];
  std::snprintf(tag, sizeof tag, "%06llx", static_cast<unsigned long long>(HashBytes(both) & 0xFFFFFF));
  return name + "-" + tag;
}

std::string ThisComputer() {
  // Asked once: the host name does not change under a running copy's files.
  static const std::string name =
      ComputerName(QSysInfo::machineHostName().toStdString(), QSysInfo::machineUniqueId().toStdString());
  return name;
}

}  // namespace kladdo
