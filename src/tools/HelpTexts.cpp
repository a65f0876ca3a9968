#include "tools/HelpTexts.h"

namespace kladdo {

std::string AboutText() {
  return "Kladdo, der Notizblock, der immer obenauf liegt\r\n"
         "\r\n"
         "Zehn Datenblätter, die beim Wechseln und beim Schließen von selbst\r\n"
         "gespeichert werden. Über das Kontextmenü erreichen Sie Termine, \r\n"
         "Addition, Suche und Zeilenwerkzeuge. Kladdo ist freie Software; bitte geben Sie diese \r\n"
         "   Hinweise weiter, wenn Sie das Programm weitergeben, und nennen Sie\r\n"
         "   die Herkunft.\r\n"
         "\r\n"
         "Geschrieben vom Kladdo-Team.";
}

}  // namespace kladdo
