// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/Reminders.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kladdo {
namespace {

// One line of the finished report: no key, relative text padded to 24.
std::string ReportLine(const std::string& relative, const std::string& weekday, int day,
                       int month, const std::string& line) {
  std::string s = relative;
  // The subtraction is unsigned, so relative must be at most 24 bytes long. "Vor 10 Tagen" has 12
  // bytes and gets 12 blanks.
  s += std::string(24 - s.size(), ' ');
  // Day and month go in without leading zeros, so 05.01. in a sheet shows as 5.1. in the report.
  s += "  " + weekday + "." + std::to_string(day) + "." + std::to_string(month) + ".|" + line +
       "\r\n";
  return s;
}

// Expected message for a line whose numbers are no date. It opens with its own line end, so a
// blank line sets it off from whatever stands before it.
std::string Block(const std::string& line) {
  return "\r\nDie folgende Zeile in der Termindatei enth\xC3\xA4lt Zahlen, die keine "
         "Datumsangaben sind:\r\n" +
         line + "\r\n";
}

// Puts sep between the lines only, so the last line stays without a line end. Tests append sep
// themselves where they want the closed form too.
std::string Join(const std::vector<std::string>& lines, const std::string& sep) {
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) s += sep;
    s += lines[i];
  }
  return s;
}

// Repeated passes of adjacent swaps of whole report lines, for comparison.
std::string BubbleSortReport(std::vector<std::string> lines) {
  // Compares bytes as unsigned, so that the bytes of umlauts rank above ASCII even where char is
  // signed. If one line begins the other, the longer one is greater. Equal lines are not greater,
  // which matters below: swapping them would keep the loop running for good.
  auto greater = [](const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if (x != y) return x > y;
    }
    return a.size() > b.size();
  };
  bool swapped = true;
  // Ends after the first pass without a swap; lists of no or one line need a single pass.
  while (swapped) {
    swapped = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (greater(lines[i], lines[i + 1])) {
        std::swap(lines[i], lines[i + 1]);
        swapped = true;
      }
    }
  }
  std::string out;
  // The first byte is the sort key and is dropped only after sorting. The check for an empty line
  // is needed because substr(1) on an empty string throws.
  for (const std::string& l : lines) out += l.substr(l.empty() ? 0 : 1) + "\r\n";
  return out;
}

// ---------------------------------------------------------------- SortReport

TEST(SortReport, OrdersByKeyThenByBytes) {
  EXPECT_EQ(SortReport(""), "");
  EXPECT_EQ(SortReport("Mb\r\nCa\r\nMa\r\n"), "a\r\na\r\nb\r\n");
  // The last line comes without a line end here and still gets one in the result.
  EXPECT_EQ(SortReport("Mb\r\nCz\r\nMa"), "z\r\na\r\nb\r\n");
  // Capitals before small letters, umlauts (bytes above 127) after all ASCII.
  EXPECT_EQ(SortReport("M\xC3\xA4\r\nMz\r\nMZ\r\nMa\r\n"), "Z\r\na\r\nz\r\n\xC3\xA4\r\n");
  // A line that begins a longer one comes first.
  EXPECT_EQ(SortReport("Mab\r\nMa\r\n"), "a\r\nab\r\n");
}

TEST(SortReport, SplitsAtEveryKindOfLineEnd) {
  // CR, LF and CR LF each end one line, and the result has CR LF throughout. The keys M, N, O give
  // the order a, b, c.
  EXPECT_EQ(SortReport("Nb\rMa\nOc\r\n"), "a\r\nb\r\nc\r\n");
}

TEST(SortReport, EqualsAdjacentSwapPassesOnRandomEntries) {
  // A fixed seed repeats the same rounds from run to run, so a round number in a failure message
  // can be found again.
  std::mt19937 rng(4711);
  // M fills 3 of the 12 bytes, so many lines share a key and the rest of the line has to decide.
  // The two bytes of the umlaut are picked singly, so broken UTF-8 is sorted as well.
  const std::string alphabet = "CDMMMNWab\xC3\xA4 ";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  // At least one byte, since each line needs a key; a count of 0 below covers the empty report.
  std::uniform_int_distribution<int> len(1, 4);
  std::uniform_int_distribution<int> count(0, 40);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> lines;
    const int n = count(rng);
    std::string text;
    for (int i = 0; i < n; ++i) {
      std::string l;
      const int k = len(rng);
      for (int j = 0; j < k; ++j) l += alphabet[pick(rng)];
      lines.push_back(l);
      text += l + "\r\n";
    }
    ASSERT_EQ(SortReport(text), BubbleSortReport(lines)) << "round " << round;
  }
}

// ------------------------------------------------------- BuildReminderReport

TEST(BuildReminderReport, OrdersByDateFromTenDaysBackAndLeavesOutFarDates) {
  // Monday, 15 January 2024; the same sheet with each kind of line end.
  const std::vector<std::string> sheet = {"Geburtstag 15.01.1995", "16.01. Termin",
                                          "Treffen am 20.1.",      "14.01.80",
                                          "05.01.2000",            "26.01."};
  // The entries run from the oldest date to the latest, unlike the sheet. 05.01. lies exactly 10
  // days back and still counts, while 26.01. lies 11 days ahead and is missing. The years 1995, 80
  // and 2000 play no part.
  const std::string expected = ReportLine("Vor 10 Tagen", "Fr", 5, 1, "05.01.2000") +
                               ReportLine("Gestern!", "So", 14, 1, "14.01.80") +
                               ReportLine("Heute!", "Mo", 15, 1, "Geburtstag 15.01.1995") +
                               ReportLine("Morgen!", "Di", 16, 1, "16.01. Termin") +
                               ReportLine("In  5 Tagen", "Sa", 20, 1, "Treffen am 20.1.");
  // Each line end is tried between the lines only and also after the last one; neither may change
  // the report.
  for (const std::string sep : {"\r\n", "\n", "\r"}) {
    EXPECT_EQ(BuildReminderReport(Join(sheet, sep), 15, 1, 2024), expected);
    EXPECT_EQ(BuildReminderReport(Join(sheet, sep) + sep, 15, 1, 2024), expected);
  }
  // The first line in full: the relative text padded with 12 blanks, then weekday and date.
  EXPECT_EQ(expected.substr(0, 34), "Vor 10 Tagen" + std::string(12, ' ') + "  Fr.5.1.|");
}

TEST(BuildReminderReport, SameDateFollowsTheLinesInByteOrder) {
  const std::string text = "15.01. zebra\n15.01. \xC3\x84rger\n15.01. anna\n15.01. Anna\n15.1.";
  // All five share date and key, so the text after the bar decides. "15.1." comes last because its
  // fourth byte is 1 where the others have 0.
  const std::string expected = ReportLine("Heute!", "Mo", 15, 1, "15.01. Anna") +
                               ReportLine("Heute!", "Mo", 15, 1, "15.01. anna") +
                               ReportLine("Heute!", "Mo", 15, 1, "15.01. zebra") +
                               ReportLine("Heute!", "Mo", 15, 1, "15.01. \xC3\x84rger") +
                               ReportLine("Heute!", "Mo", 15, 1, "15.1.");
  EXPECT_EQ(BuildReminderReport(text, 15, 1, 2024), expected);
}

TEST(BuildReminderReport, SameDifferenceFollowsTheDateAsShown) {
  // On 1 January 2024, "31.0." is the same day as "1.1."; "Mo.1.1." sorts first.
  const std::string expected = ReportLine("Heute!", "Mo", 1, 1, "Neujahr 1.1.") +
                               ReportLine("Heute!", "Mo", 31, 0, "Silvester danach 31.0.");
  // The sheet has the two lines the other way round, so the expected order can't come from keeping
  // the input order.
  EXPECT_EQ(BuildReminderReport("Silvester danach 31.0.\r\nNeujahr 1.1.", 1, 1, 2024), expected);
}

TEST(BuildReminderReport, MessageBlocksFollowTheEntriesWholeAndInLineOrder) {
  const std::string text = "Preis 120.50 Euro\r\n16.01.\r\n12.13.2000\r\n15.01.\r\nAbc";
  // 120 is no day and 13 is no month, so both lines give a block. The blocks keep their order in
  // the sheet although an entry stands between them there, and "Abc", without a number, gives
  // nothing.
  const std::string expected = ReportLine("Heute!", "Mo", 15, 1, "15.01.") +
                               ReportLine("Morgen!", "Di", 16, 1, "16.01.") +
                               Block("Preis 120.50 Euro") + Block("12.13.2000");
  EXPECT_EQ(BuildReminderReport(text, 15, 1, 2024), expected);
}

TEST(BuildReminderReport, OnlyABadLineGivesItsBlockNotTheHelp) {
  // The result must not be empty, since an empty one makes the caller show the help text.
  EXPECT_EQ(BuildReminderReport("Preis 120.50 Euro", 15, 1, 2024), Block("Preis 120.50 Euro"));
}

TEST(BuildReminderReport, TrailingBlanksOfTheLastLineDropOut) {
  // Only the end of the whole text is trimmed: the blanks after "Bert" stay because another entry
  // follows. Behind "Anna" the blanks, tab, line ends and control characters all go.
  EXPECT_EQ(BuildReminderReport("15.01. Bert  \r\n16.01. Anna \t \r\n\r\n  \x01\x1f", 15, 1, 2024),
            ReportLine("Heute!", "Mo", 15, 1, "15.01. Bert  ") +
                ReportLine("Morgen!", "Di", 16, 1, "16.01. Anna"));
}

TEST(BuildReminderReport, TrailingUtf8BytesStay) {
  // The last byte of "ä" is above 127: not a control character.
  EXPECT_EQ(BuildReminderReport("15.01. B\xC3\xA4", 15, 1, 2024),
            ReportLine("Heute!", "Mo", 15, 1, "15.01. B\xC3\xA4"));
  // The blank and the line end go, the 0xFF stays. As a signed char it would be -1 and rank below
  // a blank, so the trimming has to compare unsigned values.
  EXPECT_EQ(BuildReminderReport("15.01. \xFF \r\n", 15, 1, 2024),
            ReportLine("Heute!", "Mo", 15, 1, "15.01. \xFF"));
}

TEST(BuildReminderReport, EmptyWhenNothingQualifies) {
  // The caller shows the help text in these cases.
  const std::vector<std::string> sheets = {
      "",
      "   \r\n\t\r\n\r\n",
      "Zimmer 12\r\nAbc\r\n",
      "01.06. Sommer\r\n26.01.\r\n04.01.\r\n15. Jan\r\n1.2.3",
  };
  // The last sheet probes the limits: 26.01. and 04.01. are both 11 days off, "15. Jan" has no
  // second number, and "1.2.3" is 1 February, 17 days ahead. A lone number such as "Zimmer 12"
  // gives neither entry nor block.
  for (const std::string& s : sheets) EXPECT_EQ(BuildReminderReport(s, 15, 1, 2024), "") << s;
}

TEST(BuildReminderReport, DoesNotReachAcrossTheTurnOfTheYear) {
  // Dates are taken in the year of today. 02.01. thus means 2 January 2024, almost a year back,
  // although the next one is 5 days away.
  EXPECT_EQ(BuildReminderReport("02.01. A\r\n31.12. B", 28, 12, 2024),
            ReportLine("In  3 Tagen", "Di", 31, 12, "31.12. B"));
  // The other way round, 31.12. is the end of 2024 and not the day before.
  EXPECT_EQ(BuildReminderReport("02.01. A\r\n31.12. B", 1, 1, 2024),
            ReportLine("Morgen!", "Di", 2, 1, "02.01. A"));
}

TEST(NoRemindersHelp, KeepsItsTextWithItsTyposAndLoneCarriageReturns) {
  const std::string help = kNoRemindersHelp;
  // Compared byte for byte, so mending a typo or evening out the line ends in the constant fails
  // here.
  EXPECT_EQ(help,
            "Keine Termine 10 Tage vor und nach heute notiert\r\n\r\nWenn in der der Datei zum "
            "Beispiel folgendes steht ...\r\r\"15.01.1995 Wenna Quast\" oder \r\"Geburtstag "
            "15.01.1995 Wenna\" (beliebiger Text, aber keine Zahl vor 15!)\r(Die erste "
            "vorkommende Zahl ist der Tag des Monats, \rdie zweite der Monat. Das Jahr ist "
            "irrelevant und kann auch weggelassen werden!)\r\r... werden Sie jedes Jahr 10 Tage "
            "vorher und 10 Tage\rhinterher an Wennas Geburtstag erinnert.");
}

}  // namespace
}  // namespace kladdo
