// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/Reminders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace kladdo {
namespace {

// Proleptic Gregorian ordinal from the standard library: 1 January of year 1
// is day 1.
int RefDayNumber(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  // Both dates become counts of days, so months and leap years are left to the library and
  // DayNumber is checked against arithmetic it doesn't share. The library defines no result for
  // month 0, so tests of month 0 go by December of the year before.
  const sys_days date = year_month_day{year{y}, month{m}, day{d}};
  const sys_days origin = year_month_day{year{1}, January, day{1}};
  // The difference is 0 for 1 January of year 1 itself; adding 1 makes that day number 1, as
  // DayNumber counts.
  return static_cast<int>((date - origin).count()) + 1;
}

// An entry put together piece by piece, as the user reads it.
std::string ExpectedEntry(char key, const std::string& relative, const std::string& weekday,
                          int day, int month, const std::string& line) {
  std::string s(1, key);
  s += relative;
  // The key and the relative day fill columns 0 to 24: "MHeute!" has 7 characters and gets 18
  // blanks. The text must not be longer than 25, or the unsigned subtraction wraps round to a huge
  // length; the longest in the table, "Vor 10 Tagen" with its key, has 13.
  s += std::string(25 - s.size(), ' ');
  s += "  " + weekday + "." + std::to_string(day) + "." + std::to_string(month) + ".|" + line +
       "\r\n";
  return s;
}

// The block begins with a line break where an entry begins with its key letter; LooksSound and the
// random test tell the two apart by that.
std::string ExpectedBlock(const std::string& line) {
  return "\r\nDie folgende Zeile in der Termindatei enth\xC3\xA4lt Zahlen, die keine "
         "Datumsangaben sind:\r\n" +
         line + "\r\n";
}

// ---------------------------------------------------------------- NumberOrZero

TEST(NumberOrZero, Table) {
  struct Row {
    std::string field;
    int expected;
  };
  // Digits are joined across whatever stands between them, so "0711 12345, Geb" gives 71112345. A
  // minus counts only directly before the first digit: "x-3y" is -3, but "1-5" and "--5" give 0. A
  // value outside int also gives 0 and is not clamped, hence the pairs at both limits. The last
  // row needs the length 2, as a plain literal would end at its NUL byte.
  const std::vector<Row> rows = {
      {"", 0},
      {"abc", 0},
      {"15", 15},
      {"0711 12345, Geb", 71112345},
      {"1a5", 15},
      {"1 5", 15},
      {"1-5", 0},
      {"-5", -5},
      {"x-3y", -3},
      {"-", 0},
      {"--5", 0},
      {"-0", 0},
      {"0000000000000000000000000007", 7},
      {"2147483647", INT_MAX},
      {"2147483648", 0},
      {"-2147483648", INT_MIN},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"12" + std::string("\0\xff", 2) + "3", 123},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(NumberOrZero(r.field), r.expected) << '"' << r.field << '"';
  }
}

// The value decides, not the number of digits: leading zeros never overflow, however many there
// are. In the last case the zeros are digits already read, so the minus comes too late and the
// field gives 0.
TEST(NumberOrZero, VeryLongFieldsGiveZeroOrTheirValue) {
  EXPECT_EQ(NumberOrZero(std::string(100000, '9')), 0);
  EXPECT_EQ(NumberOrZero(std::string(100000, '0') + "42"), 42);
  EXPECT_EQ(NumberOrZero(std::string(100000, '0') + "-1"), 0);
}

// ------------------------------------------------------------ day numbers

TEST(DayNumber, KnownValues) {
  // The arguments are day, month, year, the reverse of RefDayNumber. Day 1 is a Monday, which
  // fixes the weekday of every other number: 738900 leaves 1 when divided by 7, so 15 January 2024
  // is a Monday too.
  EXPECT_EQ(DayNumber(1, 1, 1), 1);
  EXPECT_EQ(WeekdayAbbrev(1), "Mo");
  EXPECT_EQ(DayNumber(15, 1, 2024), 738900);
  EXPECT_EQ(DayNumber(1, 3, 2023), 738580);
  EXPECT_EQ(DayNumber(29, 2, 2023), 738580);
}

TEST(DayNumber, MatchesProlepticGregorianOrdinalForWholeYears) {
  using namespace std::chrono;
  // The years include both sides of the century rule (1900 and 2100 are common years, 400 and 2000
  // leap years) and 1582, where no days may be left out, because the Gregorian calendar is carried
  // back unbroken.
  for (int y : {1, 2, 4, 100, 400, 1582, 1900, 2000, 2023, 2024, 2100, 9999}) {
    for (unsigned m = 1; m <= 12; ++m) {
      const unsigned last = static_cast<unsigned>(
          year_month_day_last{year{y}, month_day_last{month{m}}}.day());
      for (unsigned d = 1; d <= last; ++d) {
        // An ASSERT ends the test at the first wrong day; one slip in a month's length would
        // otherwise report every day after it.
        const int expected = RefDayNumber(y, m, d);
        ASSERT_EQ(DayNumber(static_cast<int>(d), static_cast<int>(m), y), expected)
            << d << "." << m << "." << y;
        const sys_days date = year_month_day{year{y}, month{m}, day{d}};
        const unsigned wd = weekday{date}.c_encoding();  // 0 = Sunday
        const std::string names[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
        ASSERT_EQ(WeekdayAbbrev(expected), names[wd]) << d << "." << m << "." << y;
      }
    }
  }
}

// A day the month doesn't have is not an error but counts on into the next month: 30.2. is 2 March
// in 2023 and 1 March in 2024. ReminderLine's results for "29.02." and "31.04." in the table rest
// on this.
TEST(DayNumber, DaysPastTheMonthRunOn) {
  EXPECT_EQ(DayNumber(31, 4, 2024), RefDayNumber(2024, 5, 1));
  EXPECT_EQ(DayNumber(29, 2, 2023), RefDayNumber(2023, 3, 1));
  EXPECT_EQ(DayNumber(30, 2, 2023), RefDayNumber(2023, 3, 2));
  EXPECT_EQ(DayNumber(30, 2, 2024), RefDayNumber(2024, 3, 1));
  EXPECT_EQ(DayNumber(29, 2, 2024), RefDayNumber(2024, 2, 29));
  EXPECT_EQ(DayNumber(32, 12, 2023), RefDayNumber(2024, 1, 1));
}

// Month 0 counts as 30 days long and ends right before January, so its days lie one later than the
// same days of December: 1.0.2024 is 2 December 2023, 30.0. is 31 December, and 31.0. already
// falls on 1 January 2024. Hence the 1 added to the reference.
TEST(DayNumber, MonthZeroIsTheDecemberBefore) {
  for (int d = 1; d <= 30; ++d) {
    EXPECT_EQ(DayNumber(d, 0, 2024), RefDayNumber(2023, 12, static_cast<unsigned>(d)) + 1) << d;
  }
  EXPECT_EQ(DayNumber(31, 0, 2024), RefDayNumber(2024, 1, 1));
}

TEST(DayNumber, LeapYears) {
  struct Row {
    int year;
    bool leap;
  };
  // Year 0 and negative years follow the same rule as the others: 0 is divisible by 400 and so a
  // leap year, -4 is one, and -100 is not.
  const std::vector<Row> rows = {{2023, false}, {2024, true},  {1900, false}, {2000, true},
                                 {2100, false}, {2400, true},  {1, false},    {4, true},
                                 {0, true},     {-4, true},    {-100, false}};
  for (const Row& r : rows) EXPECT_EQ(IsLeapYear(r.year), r.leap) << r.year;
}

TEST(DayNumber, ExtremeYearsDoNotOverflow) {
  // Clamped instead of wrapping; the sanitizer build checks for overflow.
  EXPECT_EQ(DayNumber(31, 12, INT_MAX), INT_MAX);
  EXPECT_EQ(DayNumber(1, 1, INT_MIN), INT_MIN);
  // Here the year is ordinary and the day and month alone leave the range of int, so clamping the
  // year would not be enough.
  EXPECT_EQ(DayNumber(INT_MAX, INT_MAX, 2024), INT_MAX);
  EXPECT_EQ(DayNumber(INT_MIN, INT_MIN, 2024), INT_MIN);
  // Years of a few million still fit without clamping.
  EXPECT_GT(DayNumber(31, 12, 5000000), DayNumber(1, 1, 5000000));
}

TEST(WeekdayAbbrev, CyclesFromSunday) {
  const std::vector<std::string> names = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  // Two weeks, to see the names start over at 7 as well as at 0.
  for (int n = 0; n < 14; ++n) EXPECT_EQ(WeekdayAbbrev(n), names[n % 7]) << n;
  // Before year 1 the days go on backwards: day 0 is a Sunday, day -1 a Saturday.
  EXPECT_EQ(WeekdayAbbrev(-1), "Sa");
  // In C++ the remainder of a negative number is negative or zero, so -1 % 7 is -1 and can't serve
  // as an index into seven names as it is. The two calls below ask only for some two-letter name
  // at the ends of int.
  EXPECT_EQ(WeekdayAbbrev(-7), "So");
  EXPECT_EQ(WeekdayAbbrev(INT_MIN).size(), 2u);
  EXPECT_EQ(WeekdayAbbrev(INT_MAX).size(), 2u);
}

// ---------------------------------------------------------------- ReminderLine

enum class Kind { Entry, Block, Nothing };

// One call of ReminderLine and the result wanted. The fields from key on matter only for
// Kind::Entry. The key is 'M' plus the days from today, so 'L' is yesterday and 'R' is in five
// days. Day and month are the numbers as written in the line, even where the date runs on into
// another month; the weekday is that of the day it really falls on.
struct LineRow {
  int todayDay, todayMonth, todayYear;
  std::string line;
  Kind kind;
  char key;
  std::string relative;
  std::string weekday;
  int day, month;
};

std::string Expected(const LineRow& r) {
  switch (r.kind) {
    case Kind::Entry: return ExpectedEntry(r.key, r.relative, r.weekday, r.day, r.month, r.line);
    case Kind::Block: return ExpectedBlock(r.line);
    case Kind::Nothing: break;
  }
  // Kind::Nothing ends up here: no reminder is an empty string, without even a line break.
  return {};
}

// Monday, 15 January 2024.
LineRow Jan15(std::string line, Kind kind, char key = 0, std::string relative = {},
              std::string weekday = {}, int day = 0, int month = 0) {
  return {15, 1, 2024, std::move(line), kind, key, std::move(relative), std::move(weekday),
          day, month};
}

// The day field is read as NumberOrZero reads it: "2 15.01.1995" has day 215 and becomes a block.
// A day or month out of range gives a block, a date more than 10 days away gives nothing. A year
// in the line is ignored and today's year is used, so on 1 January 2024 "31.12." lies 365 days
// ahead and is not yesterday. A missing month counts as 0: "Seite 25." is then 26 December 2023,
// six days back, with key 'G'.
const std::vector<LineRow>& LineRows() {
  static const std::vector<LineRow> rows = {
      Jan15("Geburtstag 15.01.1995", Kind::Entry, 'M', "Heute!", "Mo", 15, 1),
      Jan15("15.01.1995", Kind::Entry, 'M', "Heute!", "Mo", 15, 1),
      Jan15("16.01. Termin", Kind::Entry, 'N', "Morgen!", "Di", 16, 1),
      Jan15("17.01.", Kind::Entry, 'O', "In  2 Tagen", "Mi", 17, 1),
      Jan15("Treffen am 20.1.", Kind::Entry, 'R', "In  5 Tagen", "Sa", 20, 1),
      Jan15("14.01.80", Kind::Entry, 'L', "Gestern!", "So", 14, 1),
      Jan15("13.1. Sa", Kind::Entry, 'K', "Vor 2 Tagen", "Sa", 13, 1),
      Jan15("05.01.2000", Kind::Entry, 'C', "Vor 10 Tagen", "Fr", 5, 1),
      Jan15("25.1", Kind::Entry, 'W', "In  10 Tagen", "Do", 25, 1),
      Jan15("26.01.", Kind::Nothing),
      Jan15("04.01.", Kind::Nothing),
      Jan15("2 15.01.1995", Kind::Block),
      Jan15("Preis 120.50 Euro", Kind::Block),
      Jan15("12.13.2000", Kind::Block),
      Jan15("Tel 0711.1.", Kind::Block),
      Jan15("1-5.1.", Kind::Block),
      Jan15("0.1.", Kind::Block),
      Jan15("32.1.", Kind::Block),
      Jan15("15.-1.", Kind::Block),
      Jan15("-5.1.", Kind::Entry, 'C', "Vor 10 Tagen", "Fr", 5, 1),
      Jan15("Zimmer 12", Kind::Nothing),
      Jan15("Abc", Kind::Nothing),
      Jan15("", Kind::Nothing),
      Jan15("Punkt. Ende. 15", Kind::Nothing),
      Jan15("1.2.3", Kind::Nothing),
      Jan15("15. Jan", Kind::Nothing),
      // The line goes into the entry as it stands, trailing blanks and all.
      Jan15("  M\xC3\xBCller 15.01.   ", Kind::Entry, 'M', "Heute!", "Mo", 15, 1),
      // Month 0 and the turn of the year.
      {1, 1, 2024, "Seite 25.", Kind::Entry, 'G', "Vor 6 Tagen", "Di", 25, 0},
      {1, 1, 2024, "31.0.", Kind::Entry, 'M', "Heute!", "Mo", 31, 0},
      {1, 1, 2024, "31.", Kind::Entry, 'M', "Heute!", "Mo", 31, 0},
      {1, 1, 2024, "31.12.", Kind::Nothing, 0, "", "", 0, 0},
      {1, 1, 2024, "02.01.", Kind::Entry, 'N', "Morgen!", "Di", 2, 1},
      {28, 12, 2024, "02.01.", Kind::Nothing, 0, "", "", 0, 0},
      {28, 12, 2024, "31.12.", Kind::Entry, 'P', "In  3 Tagen", "Di", 31, 12},
      {28, 12, 2024, "18.12.", Kind::Entry, 'C', "Vor 10 Tagen", "Mi", 18, 12},
      // 29 February in common and leap years, days past the month's end.
      {1, 3, 2023, "29.02.", Kind::Entry, 'M', "Heute!", "Mi", 29, 2},
      {2, 3, 2023, "30.02.", Kind::Entry, 'M', "Heute!", "Do", 30, 2},
      {29, 2, 2024, "29.02.", Kind::Entry, 'M', "Heute!", "Do", 29, 2},
      {1, 3, 2024, "29.02.", Kind::Entry, 'L', "Gestern!", "Do", 29, 2},
      {1, 3, 2024, "30.02.", Kind::Entry, 'M', "Heute!", "Fr", 30, 2},
      {1, 5, 2024, "31.04.", Kind::Entry, 'M', "Heute!", "Mi", 31, 4},
  };
  return rows;
}

// Readable test names in the output instead of a byte dump.
void PrintTo(const LineRow& r, std::ostream* os) {
  *os << '"' << r.line << "\" on " << r.todayDay << '.' << r.todayMonth << '.' << r.todayYear;
}

class ReminderLineTable : public ::testing::TestWithParam<LineRow> {};

TEST_P(ReminderLineTable, GivesTheRelativeDayWeekdayAndLineOrNothing) {
  const LineRow& r = GetParam();
  // Today comes from the standard library, not from DayNumber, so that a shift in DayNumber shows
  // up as a wrong difference and can't cancel itself out.
  const int today = RefDayNumber(r.todayYear, static_cast<unsigned>(r.todayMonth),
                                 static_cast<unsigned>(r.todayDay));
  EXPECT_EQ(ReminderLine(r.line, r.todayYear, today), Expected(r))
      << "line \"" << r.line << "\" on " << r.todayDay << "." << r.todayMonth << "."
      << r.todayYear;
}

// Each row becomes a test of its own, so a failing row doesn't keep the later ones from running.
INSTANTIATE_TEST_SUITE_P(Examples, ReminderLineTable, ::testing::ValuesIn(LineRows()));

TEST(ReminderLine, EntryWidthIsFixedForEveryDifference) {
  // Every day of the window gives its own key and the weekday column stays put.
  const int today = RefDayNumber(2024, 6, 15);
  // From the middle of June the whole window, the 5th to the 25th, stays inside one month, and the
  // keys run from 'C' to 'W'.
  for (int d = -10; d <= 10; ++d) {
    const int day = 15 + d;
    const std::string line = std::to_string(day) + ".6.";
    const std::string r = ReminderLine(line, 2024, today);
    // Must come before the checks below: substr(25, 2) throws on an empty string.
    ASSERT_FALSE(r.empty()) << line;
    EXPECT_EQ(r[0], static_cast<char>('M' + d)) << line;
    EXPECT_EQ(r.substr(25, 2), "  ") << line;
    EXPECT_EQ(r[24], ' ') << line;
    // The 4 is the ".|" before the line and the "\r\n" after it; nothing may follow the line but
    // its line break.
    EXPECT_EQ(r.find(".|" + line + "\r\n"), r.size() - line.size() - 4) << line;
  }
}

// ---------------------------------------------------------------- robustness

bool LooksSound(const std::string& r, const std::string& line) {
  // Checks the form only, for lines whose exact result isn't worked out: nothing, the exact block,
  // or an entry with a key from 'C' to 'W' that ends in the unchanged line.
  if (r.empty()) return true;
  if (r.rfind("\r\n", 0) == 0) return r == ExpectedBlock(line);
  if (r[0] < 'C' || r[0] > 'W') return false;
  const std::string tail = ".|" + line + "\r\n";
  // The length is compared first because r.size() - tail.size() would wrap round for a shorter
  // result. The 25 is the width of the key and relative day.
  return r.size() >= 25 + tail.size() &&
         r.compare(r.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ReminderLine, NastyLinesNeverFail) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::vector<std::string> nasty = {
      allBytes,
      allBytes + allBytes,
      std::string(100000, '7'),
      std::string(100000, '7') + ".",
      std::string(100000, '7') + ".1.",
      "1." + std::string(100000, '9'),
      "1." + std::string(100000, '0') + "1.",
      std::string(100000, '.'),
      std::string(100000, '-') + "1.1.",
      ".",
      "-",
      "-.",
      "31.0.",
      "31.",
      "0.",
      "2147483647.1.",
      "2147483648.1.",
      "-2147483648.1.",
      "1.2147483648",
      "1.-2147483648.",
      std::string{'\0', '\0', '1', '\0', '.', '\0', '1', '\0', '.'},
      "\xff\xfe" "15.01.\xc3",
  };
  const int years[] = {2024, 1, 0, -1, 9999, INT_MAX, INT_MIN};
  // With today at either end of int, the difference between a date's day number and today no
  // longer fits in an int, whatever the line says.
  const int todays[] = {738900, 1, 0, -1, INT_MAX, INT_MIN};
  for (const std::string& line : nasty) {
    for (int year : years) {
      for (int today : todays) {
        const std::string r = ReminderLine(line, year, today);
        // Only the length is printed, since some of these lines have 100000 bytes or hold NUL
        // bytes.
        EXPECT_TRUE(LooksSound(r, line)) << "line of " << line.size() << " bytes";
      }
    }
  }
  // The only '.' of the byte range comes before its digits; twice over, a
  // '-' lands inside the day field.
  EXPECT_EQ(ReminderLine(allBytes, 2024, 738900), "");
  EXPECT_EQ(ReminderLine(allBytes + allBytes, 2024, 738900), ExpectedBlock(allBytes + allBytes));
  // A day too large for int is read as 0, which is no day, but with the '.' after it the line
  // still counts as one with numbers and gives a block. The same digits without a '.' give
  // nothing.
  EXPECT_EQ(ReminderLine(std::string(100000, '7') + ".1.", 2024, 738900),
            ExpectedBlock(std::string(100000, '7') + ".1."));
  EXPECT_EQ(ReminderLine(std::string(100000, '7'), 2024, 738900), "");
}

TEST(ReminderLine, RandomLinesNeverFail) {
  // The fixed seed repeats the same lines on each run with the same library, so the number in a
  // failure message is enough to find the line again.
  std::mt19937 rng(20240115);
  // Mostly the characters the scan looks at, so that dates do turn up.
  const std::string favoured = "0123456789..--  ";
  std::uniform_int_distribution<int> length(0, 60);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> fav(0, favoured.size() - 1);
  // 2024 has 366 days, so today ranges from 1 January to 31 December.
  std::uniform_int_distribution<int> dayOfYear(0, 365);
  std::uniform_int_distribution<int> dayOfMonth(1, 31);
  std::uniform_int_distribution<int> monthOfYear(0, 12);
  int entries = 0, blocks = 0;
  for (int i = 0; i < 5000; ++i) {
    auto noise = [&] {
      std::string s;
      const int n = length(rng);
      for (int k = 0; k < n; ++k) {
        s += pick(rng) == 0 ? static_cast<char>(byte(rng)) : favoured[fav(rng)];
      }
      return s;
    };
    // Every third line is a plausible date wrapped in noise.
    std::string line = noise();
    // These are 1667 of the 5000 lines. An entry needs a date within 21 of the year's 366 days, so
    // only a small share of them gives one, which is why the limit at the end is low.
    if (i % 3 == 0) {
      std::string prefix = noise();
      // Digits before the date would join its day, as in "2 15." with day 215, and nearly every
      // line would end up as a block.
      std::erase_if(prefix, [](char c) { return c >= '0' && c <= '9'; });
      line = prefix + ' ' + std::to_string(dayOfMonth(rng)) + '.' +
             std::to_string(monthOfYear(rng)) + '.' + noise();
    }
    const int today = RefDayNumber(2024, 1, 1) + dayOfYear(rng);
    const std::string r = ReminderLine(line, 2024, today);
    ASSERT_TRUE(LooksSound(r, line)) << "random line " << i;
    // A block starts with '\r' and an entry with its key letter, so the first byte is enough to
    // count them apart.
    if (!r.empty()) ++(r[0] == '\r' ? blocks : entries);
  }
  // The generator must reach both kinds of result, or it tests little.
  EXPECT_GT(entries, 20);
  EXPECT_GT(blocks, 20);
}

}  // namespace
}  // namespace kladdo
