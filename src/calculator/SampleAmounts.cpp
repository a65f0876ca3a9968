// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/SampleAmounts.h"

namespace kladdo {

// Holds an adding exercise and its hint as constant text whose figures must agree with each other.
// The thirteen amounts above the subtotal add up to 2858,48, and the twenty below it bring another
// 2171,00, which gives 5029,48; when an amount changes, the totals after it change too. The
// subtotal line ends at column 22, so PressAdd with a caret at column 27 finds no text there and
// adds 0 instead of counting the subtotal again.
const std::string_view kSampleAmountsText =
    "Dies ist ein Musterdatenblatt zu Kontextmenü \"Addieren\"\r\n"
    "\r\n"
    "1   10.01. ä(rztl. Beh.)  356,06\r\n"
    "2   26.02.                287,95\r\n"
    "3   10.06. R(ezept)        14,95\r\n"
    "4   14.08. ä              371,92\r\n"
    "1   05.01. ä              293,64\r\n"
    "2   17.01. R              631,53\r\n"
    "3   12.01. R               72,63\r\n"
    "4   07.02. ä              265,64\r\n"
    "5   18.05. R               74,95\r\n"
    "6   24.02. ä              282,03\r\n"
    "7   02.03. R               26,87\r\n"
    "8   04.03. ä               68,91\r\n"
    "9   27.03. Schuheinlage   111,40\r\n"
    "Zwischensumme 2 858,48\r\n"
    "10  04.04. ä              305,29\r\n"
    "11  03.05. ä               41,96\r\n"
    "12  06.05. R               74,95\r\n"
    "13  09.06. ä               67,04\r\n"
    "14  17.06. R                8,27\r\n"
    "15  04.07. R               31,50\r\n"
    "16  22.07. R               14,95\r\n"
    "17  12.08. ä              614,54\r\n"
    "18  18.08. R               12,01\r\n"
    "19  31.08. ä               91,07\r\n"
    "20  02.09. R               74,95\r\n"
    "21  03.09. R              260,73\r\n"
    "22  05.10. ä               20,98\r\n"
    "23  15.10. ä               29,41\r\n"
    "24  16.11. R               19,71\r\n"
    "25  05.01. R               60,61\r\n"
    "26  24.11. ä              242,43\r\n"
    "27  05.12. ä              162,09\r\n"
    "28  09.12. Labor           33,72\r\n"
    "29  17.12. R                4,79\r\n"
    "================================\r\n"
    "Summe                   5 029,48";

// Quotes the first amount of the sample, so the two must be changed together.
const std::string_view kSampleAmountsMessage =
    "Setzen Sie den Kursor in Zeile zwei vor \"356,06\" und betätigen Sie mehrmals \"+\"!";

}  // namespace kladdo
