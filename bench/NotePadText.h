// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A note pad's text of about `bytes` bytes for the benchmarks: words, numbers,
// umlauts, an empty line now and then; LF line ends.
#include <cstddef>
#include <string>

inline std::string NotePadText(std::size_t bytes) {
  static const char* const kLines[] = {
      "Einkaufen: Äpfel, Birnen, Brot und Käse für das Wochenende",
      "12.03. Geburtstag von Jürgen, Geschenk besorgen 25,90 EUR",
      "Termin beim Zahnarzt am Dienstag um 9:30 Uhr, Karte mitnehmen",
      "Rechnung Nr. 4711 über 1.234,56 EUR bis Monatsende überweisen",
      "",
  };
  std::string text;
  text.reserve(bytes + 100);
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += kLines[i % 5];
    text += '\n';
  }
  return text;
}
