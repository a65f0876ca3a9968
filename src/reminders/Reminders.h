// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Birthday reminders: the date scan of one sheet line and the report of the
// dates near today. Pure functions on byte strings; the caller reads the
// clock and shows the result.
#include <string>
#include <string_view>

namespace kladdo {

// How many days before and after today a date is still reported.
inline constexpr int kReminderWindowDays = 10;

// Shown instead of the report when no line qualifies. Its line ends are
// CR LF and lone CR, so the message box must accept both.
extern const char* const kNoRemindersHelp;

bool IsLeapYear(int year);

// Days since 31 December of year 0 of the proleptic Gregorian calendar
// (1 January of year 1 is day 1). No range check: a day past the end of its
// month runs on into the next month, month 0 counts as the December before.
// Computed in 64 bits; a result beyond the int range (years beyond about
// +-5.8 million) is clamped to INT_MIN / INT_MAX.
int DayNumber(int day, int month, int year);

// "So", "Mo", "Di", "Mi", "Do", "Fr" or "Sa".
std::string WeekdayAbbrev(int dayNumber);

// The signed 32-bit number spelled by the '-' and digit characters of a
// field, ignoring everything else; 0 when they do not form one number
// (a '-' after the first of them, a lone '-', a value out of range).
int NumberOrZero(std::string_view field);

// Scans one sheet line for its first day and month, counted in `year`.
// Returns
// - a report entry when the date lies at most kReminderWindowDays from
//   `todayNumber`: one sort key 'C'..'W' (77 + difference), the relative
//   text padded to 25 characters with the key, two blanks, weekday, ".",
//   day, ".", month, ".|", the line, CR LF;
// - a message block ("\r\n" + message + "\r\n" + line + "\r\n") when the
//   first numbers cannot be a day and a month;
// - empty text otherwise.
std::string ReminderLine(std::string_view line, int year, int todayNumber);

// Report entries (one per line) in ascending byte order, sort key included,
// equal lines in their given order; then each stripped of its key and
// followed by CR LF.
std::string SortReport(std::string_view entries);

// The report of a whole sheet text for today = day.month.year: the sorted
// entries, then the message blocks in line order. Empty when no line
// yields either.
std::string BuildReminderReport(std::string_view text, int day, int month, int year);

}  // namespace kladdo
