// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/HelpTexts.h"

#ifndef KLADDO_VERSION
// Supplies the about box's text as one literal, with the version joined in at compile time.
#define KLADDO_VERSION "0"
#endif

namespace kladdo {

std::string AboutText() {
  // Neighbouring literals are joined by the compiler, so KLADDO_VERSION must be defined as a
  // quoted string; a bare number would not compile. Each line but the last brings its own CR LF,
  // so a line added at the end needs one before it.
  return "Kladdo, der Notizblock, der immer obenauf liegt\r\n"
         "Version " KLADDO_VERSION "\r\n"
         "\r\n"
         "Zehn Datenblätter, die beim Wechseln und beim Schließen von selbst\r\n"
         "gespeichert werden. Über das Kontextmenü erreichen Sie Termine, \r\n"
         "Addition, Suche und Zeilenwerkzeuge.\r\n"
         "\r\n"
         "Kladdo ist freie Software unter der GNU General Public License,\r\n"
         "Version 3 oder später (GPL-3.0-or-later), ohne jede Gewährleistung.\r\n"
         "Sie dürfen es weitergeben und ändern; bitte geben Sie diese \r\n"
         "   Hinweise weiter, wenn Sie das Programm weitergeben, und nennen Sie\r\n"
         "   die Herkunft.\r\n"
         "\r\n"
         "Geschrieben vom Kladdo-Team. Wer Kladdo macht und wie Sie Fehler\r\n"
         "melden: Hilfemenü \"?\", \"Wer Kladdo macht (Homepage)\".";
}

}  // namespace kladdo
