// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/SampleBirthdays.h"

#include "reminders/Reminders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace kladdo {
namespace {

// Checks the built-in sample sheet against date tables kept here, first its layout and then how
// the reminder functions take it. SplitCrLf cuts the sheet into lines; line index 2 matches the
// first entry of kNameFirstDates and index 20 the first of kDateFirstDates, so a line added to or
// removed from the sheet shifts the tables too. Names uses the same layout to strip the dates and
// leave the bare names. The layout tests assert the 66 lines before they index into them, and the
// last two tests run the sheet through ReminderLine and BuildReminderReport.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // The rest after the last line end is added even when empty, so a text ending in CR LF
      // yields one more, empty line, and an empty text yields one line.
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

// Date texts of lines 3 to 20, in order.
const std::vector<std::string> kNameFirstDates = {
    "24.03.1991", "07.07.??",  "03.05.1927", "16.07.36", "16.02.31",   "17.11.1937",
    "18.03.37",   "02.01.  ",  "10.06.42",   "13.01.41", "13.09.71",   "26.08.03",
    "13.08.1960", "08.12.  ",  "21.06.97",   "02.02.62", "11.07.63",   "19.10.  "};

// Date texts of lines 21 to 66, in order; the layout follows from their length.
const std::vector<std::string> kDateFirstDates = {
    "26.10.65", "31.01.",   "23.08.1978", "30.10.70", "29.12.67", "01.06.64", "06.10.00",
    "20.01.70", "13.03.2009", "26.02.71", "07.09.00", "14.06.98", "31.12.68", "31.12.68",
    "25.10.95", "07.03.72", "18.07.70",   "05.03.70", "26.09.71", "03.06.99", "06.12.71",
    "09.08.75", "02.06.73", "21.09.70",   "28.08.90", "25.05.96", "25.07.43", "05.11.08",
    "23.12.",   "12.02.16", "21.07.37",   "01.09.46", "02.05.34", "18.07.39", "07.10.40",
    "13.09.43", "09.07.42", "20.11.41",   "19.04.37", "18.04.47", "24.11.40", "20.07.43",
    "10.06.46", "26.04.31", "26.10.34",   "13.08.27"};

// Gives the 18 names from the lines with the name in front, then the 46 from the lines with the
// date in front, without the blanks that pad them.
std::vector<std::string> Names() {
  const std::vector<std::string> lines = SplitCrLf(SampleBirthdaySheet());
  std::vector<std::string> names;
  for (std::size_t i = 2; i < 20 && i < lines.size(); ++i) {
    std::string name = lines[i].substr(0, 22);
    // For a field of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the whole
    // name is erased. The test on the names then reports it as empty.
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  for (std::size_t i = 20; i < lines.size(); ++i) {
    // at() throws if the sheet has more lines than the table, instead of reading past its end.
    const std::string& date = kDateFirstDates.at(i - 20);
    // Date and gap together fill 10 bytes: 8 + 2, 6 + 4 or 10 + 0. The name therefore starts at
    // the same offset in all three layouts.
    const std::size_t gap = date.size() == 8 ? 2 : date.size() == 6 ? 4 : 0;
    names.push_back(lines[i].substr(date.size() + gap));
  }
  return names;
}

TEST(SampleBirthdaySheet, HasSixtySixCrLfLines) {
  const std::string text = SampleBirthdaySheet();
  const std::vector<std::string> lines = SplitCrLf(text);
  ASSERT_EQ(lines.size(), 66u);
  for (const std::string& l : lines) {
    // Finds a lone CR or LF, which the split at CR LF would leave inside a line.
    EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
  }
  EXPECT_NE(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(lines[0], "Dies ist ein Musterdatenblatt zu Kontextmen\xC3\xBC \"Zeige Termine\"");
  EXPECT_EQ(lines[1], "");
}

TEST(SampleBirthdaySheet, NameFirstLinesHaveTheDateFromColumnTwentyThree) {
  const std::vector<std::string> lines = SplitCrLf(SampleBirthdaySheet());
  ASSERT_EQ(lines.size(), 66u);
  for (std::size_t i = 2; i < 20; ++i) {
    const std::string& l = lines[i];
    // Needed before the reads below: l[21] and substr(22) rely on a line longer than 22 bytes.
    ASSERT_GT(l.size(), 22u) << l;
    // Takes everything to the end of the line, so the blanks standing in for a missing year in
    // "02.01.  " are compared too.
    EXPECT_EQ(l.substr(22), kNameFirstDates[i - 2]) << "line " << i + 1;
    EXPECT_NE(l[0], ' ') << "line " << i + 1;
    // The byte before the date must be blank, which leaves at most 21 bytes for the name.
    EXPECT_EQ(l[21], ' ') << "line " << i + 1;
  }
}

TEST(SampleBirthdaySheet, DateFirstLinesFollowTheirLayout) {
  const std::vector<std::string> lines = SplitCrLf(SampleBirthdaySheet());
  ASSERT_EQ(lines.size(), 66u);
  ASSERT_EQ(kDateFirstDates.size(), 46u);
  // Counts per layout, told apart by the length of the date: 8, 10 or 6 bytes. They must add up to
  // the 46 lines, 42 + 2 + 2.
  int shortYear = 0, longYear = 0, noYear = 0;
  for (std::size_t i = 20; i < 66; ++i) {
    const std::string& l = lines[i];
    const std::string& date = kDateFirstDates[i - 20];
    ASSERT_EQ(l.substr(0, date.size()), date) << "line " << i + 1;
    const std::string after = l.substr(date.size());
    if (date.size() == 8) {
      ++shortYear;
      EXPECT_EQ(after.substr(0, 2), "  ") << "line " << i + 1;
      EXPECT_NE(after[2], ' ') << "line " << i + 1;
    } else if (date.size() == 10) {
      ++longYear;
      EXPECT_NE(after[0], ' ') << "line " << i + 1;
    } else {
      ++noYear;
      EXPECT_EQ(after.substr(0, 4), "    ") << "line " << i + 1;
      EXPECT_NE(after[4], ' ') << "line " << i + 1;
    }
  }
  EXPECT_EQ(shortYear, 42);
  EXPECT_EQ(longYear, 2);
  EXPECT_EQ(noYear, 2);
}

TEST(SampleBirthdaySheet, NamesAreShortTrimmedWithoutDigitsAndVaried) {
  const std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 64u);
  int commas = 0, hyphens = 0, doubleBlanks = 0, umlauts = 0;
  for (const std::string& n : names) {
    EXPECT_FALSE(n.empty());
    // Counts bytes, so an umlaut takes two of the 20.
    EXPECT_LE(n.size(), 20u) << n;
    // A digit or dot in a name could be read as part of a date.
    EXPECT_EQ(n.find_first_of("0123456789."), std::string::npos) << n;
    EXPECT_NE(n.front(), ' ') << n;
    EXPECT_NE(n.back(), ' ') << n;
    // Counts the changes from blank to non-blank, so two blanks in a row still separate just two
    // words.
    int words = 1;
    for (std::size_t i = 1; i < n.size(); ++i) {
      if (n[i] != ' ' && n[i - 1] == ' ') ++words;
    }
    EXPECT_GE(words, 1) << n;
    EXPECT_LE(words, 3) << n;
    if (n.find(", ") != std::string::npos) ++commas;
    if (n.find('-') != std::string::npos) ++hyphens;
    if (n.find("  ") != std::string::npos) ++doubleBlanks;
    // The UTF-8 forms of the six German umlauts, capital and small. The break counts a name once,
    // however many it holds.
    for (const char* u : {"\xC3\x84", "\xC3\x96", "\xC3\x9C", "\xC3\xA4", "\xC3\xB6", "\xC3\xBC"}) {
      if (n.find(u) != std::string::npos) {
        ++umlauts;
        break;
      }
    }
  }
  EXPECT_EQ(commas, 5);
  EXPECT_EQ(hyphens, 2);
  EXPECT_GE(doubleBlanks, 2);
  EXPECT_GE(umlauts, 3);
}

TEST(SampleBirthdaySheet, NoLineIsRejectedOnAnyDayOfTheYear) {
  using namespace std::chrono;
  const std::string sheet = SampleBirthdaySheet();
  const std::vector<std::string> lines = SplitCrLf(sheet);
  // 2024 is a leap year, so 29 February is among the days tried.
  for (int y : {2023, 2024}) {
    const sys_days first = year_month_day{year{y}, January, day{1}};
    const sys_days last = year_month_day{year{y}, December, day{31}};
    // sys_days counts days, so adding one carries over the ends of months without further care.
    for (sys_days t = first; t <= last; t += days{1}) {
      const year_month_day ymd{t};
      // The day converts to unsigned only by an explicit cast, hence the two steps; the month
      // works the same way.
      const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
      const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
      const int today = DayNumber(d, m, y);
      for (const std::string& l : lines) {
        const std::string r = ReminderLine(l, y, today);
        // An empty result means no entry for that day. A message about a bad line begins with a
        // CR, so that first byte tells it from an entry; r[0] is read only when there is one.
        ASSERT_TRUE(r.empty() || r[0] != '\r') << l;
      }
    }
  }
}

TEST(SampleBirthdaySheet, ReportOnTheFifthOfJanuary) {
  // Friday, 5 January 2024: 02.01. lies 3 days back, 13.01.41 8 days ahead,
  // 20.01.70 and 31.01. are too far off.
  const std::vector<std::string> lines = SplitCrLf(SampleBirthdaySheet());
  const std::string& pohl = lines[9];
  const std::string& rauscher = lines[11];
  ASSERT_EQ(pohl.substr(22), "02.01.  ");
  ASSERT_EQ(rauscher.substr(22), "13.01.41");
  auto reportLine = [](const std::string& rel, const std::string& wd, const std::string& dm,
                       const std::string& line) {
    return rel + std::string(24 - rel.size(), ' ') + "  " + wd + "." + dm + ".|" + line + "\r\n";
  };
  // The December dates in the sheet, such as 31.12.68, give no entry, since the report doesn't
  // look back over the turn of the year. The first line keeps the two blanks at its end.
  EXPECT_EQ(BuildReminderReport(SampleBirthdaySheet(), 5, 1, 2024),
            reportLine("Vor 3 Tagen", "Di", "2.1", pohl) +
                reportLine("In  8 Tagen", "Sa", "13.1", rauscher));
}

}  // namespace
}  // namespace kladdo
