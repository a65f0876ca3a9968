// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/SampleBirthdays.h"

#include <array>
#include <string_view>

namespace kladdo {
namespace {

// The sample sheet as the user sees it, one line per element. Three of the
// name-first dates carry no year and end in two blanks.
constexpr std::array<std::string_view, 66> kSampleLines = {
    "Dies ist ein Musterdatenblatt zu Kontextmenü \"Zeige Termine\"",
    "",
    "Brenner, Ulla         24.03.1991",
    "Hartwig Sommer        07.07.??",
    "Oma Frieda            03.05.1927",
    "Jakob  Lenz           16.07.36",
    "Weidinger, Karl       16.02.31",
    "Karl-Heinz Brandt     17.11.1937",
    "Tante Irmgard         18.03.37",
    "Pohl, Gerda           02.01.  ",
    "Anton Kessler         10.06.42",
    "Wilma Rauscher        13.01.41",
    "Esser Bernd           13.09.71",
    "Lindner, Petra        26.08.03",
    "Tobias Marquardt      13.08.1960",
    "Hannah  Seidel        08.12.  ",
    "Klaus Dietrich        21.06.97",
    "Vogel Sabine          02.02.62",
    "Greta Wolters         11.07.63",
    "Heinrich              19.10.  ",
    "26.10.65  Jürgen Maas",
    "31.01.    Schäfer, Monika",
    "23.08.1978Anna-Lena Böhm",
    "30.10.70  Uwe Krämer",
    "29.12.67  Dörte Albers",
    "01.06.64  Fritz  Wegner",
    "06.10.00  Sven Hoffmann",
    "20.01.70  Müller Renate",
    "13.03.2009Lukas Grün",
    "26.02.71  Ines Kuhlmann",
    "07.09.00  Ralf Nowak",
    "14.06.98  Mia Jäger",
    "31.12.68  Olaf Reimers",
    "31.12.68  Ute Reimers",
    "25.10.95  Jonas Haberl",
    "07.03.72  Birgit Löffler",
    "18.07.70  Henning Stolz",
    "05.03.70  Claudia Fuchs",
    "26.09.71  Dieter Ohlsen",
    "03.06.99  Paula Zeller",
    "06.12.71  Martin Kühn",
    "09.08.75  Heike Brüggemann",
    "02.06.73  Stefan Rohde",
    "21.09.70  Andrea Winkler",
    "28.08.90  Felix Ostermann",
    "25.05.96  Lea Sauer",
    "25.07.43  Helga Timm",
    "05.11.08  Ben Roth",
    "23.12.    Marlene Göbel",
    "12.02.16  Emil Pfeiffer",
    "21.07.37  Erich Hausmann",
    "01.09.46  Gisela  Kraus",
    "02.05.34  Walter Brauer",
    "18.07.39  Ilse Dorn",
    "07.10.40  Hermann Vogt",
    "13.09.43  Ruth Engel",
    "09.07.42  Werner Schütz",
    "20.11.41  Edith Hahn",
    "19.04.37  Otto Lehmann",
    "18.04.47  Hildegard Ruhl",
    "24.11.40  Kurt Bäumer",
    "20.07.43  Elfriede Sander",
    "10.06.46  Günter Wolf",
    "26.04.31  Lina Husmann",
    "26.10.34  Paul Reuter",
    "13.08.27  Frieda Ahrens",
};

}  // namespace

// Joins the fixed table of sample lines into one sheet text, built anew on each call and returned
// as the caller's own string. A break goes before each line but the first, so 66 lines get 65 CR
// LF pairs and the text ends right after the last name. The table's declared size has to match its
// entries: with fewer entries the remaining elements would be empty and add blank lines at the
// end, with more it does not compile.
std::string SampleBirthdaySheet() {
  std::string text;
  for (std::size_t i = 0; i < kSampleLines.size(); ++i) {
    // Testing the index, not whether the text is still empty, keeps the break even when only empty
    // lines came before. The empty second element adds nothing but its break, so the heading is
    // followed by two CR LF in a row, which gives the blank line under it.
    if (i > 0) text += "\r\n";
    text += kSampleLines[i];
  }
  return text;
}

}  // namespace kladdo
