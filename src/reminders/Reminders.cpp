// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/Reminders.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kladdo {

const char* const kNoRemindersHelp =
    "Keine Termine 10 Tage vor und nach heute notiert\r\n\r\n"
    "Wenn in der der Datei zum Beispiel folgendes steht ...\r\r"
    "\"15.01.1995 Wenna Quast\" oder \r"
    "\"Geburtstag 15.01.1995 Wenna\" (beliebiger Text, aber keine Zahl vor 15!)\r"
    "(Die erste vorkommende Zahl ist der Tag des Monats, \r"
    "die zweite der Monat. Das Jahr ist irrelevant und kann auch weggelassen werden!)\r\r"
    "... werden Sie jedes Jahr 10 Tage vorher und 10 Tage\r"
    "hinterher an Wennas Geburtstag erinnert.";

namespace {

constexpr std::string_view kBadLineMessage =
    "\r\nDie folgende Zeile in der Termindatei enth\xC3\xA4lt Zahlen, "
    "die keine Datumsangaben sind:\r\n";

// Key plus relative text plus padding.
constexpr std::size_t kRelativeColumnWidth = 25;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Day numbers in 64 bits: no overflow for any int day, month and year.
std::int64_t DayNumberWide(int day, int month, int year) {
  const std::int64_t y = static_cast<std::int64_t>(year) - 1;
  const std::int64_t m = month;
  std::int64_t shift = 0;
  if (m > 2) shift = IsLeapYear(year) ? -1 : -2;
  return 365 * y + y / 4 - y / 100 + y / 400 + (367 * m - 362) / 12 + shift + day;
}

std::string_view WeekdayOf(std::int64_t dayNumber) {
  static constexpr std::string_view kNames = "SoMoDiMiDoFrSa";
  // Floored remainder, so day numbers before year 1 cannot index outside.
  const std::int64_t k = ((dayNumber % 7) + 7) % 7;
  return kNames.substr(static_cast<std::size_t>(2 * k), 2);
}

std::string MessageBlock(std::string_view line) {
  std::string out;
  out.reserve(kBadLineMessage.size() + line.size() + 2);
  out += kBadLineMessage;
  out += line;
  out += "\r\n";
  return out;
}

std::string RelativeText(int d) {
  switch (d) {
    case 0: return "Heute!";
    case 1: return "Morgen!";
    case -1: return "Gestern!";
    default: break;
  }
  if (d > 0) return "In  " + std::to_string(d) + " Tagen";
  return "Vor " + std::to_string(-d) + " Tagen";
}

std::string ReportEntry(std::string_view line, int d, std::int64_t dayNumber, int day,
                        int month) {
  std::string out;
  out.reserve(kRelativeColumnWidth + 16 + line.size());
  out += static_cast<char>('M' + d);
  out += RelativeText(d);
  out.append(kRelativeColumnWidth - out.size(), ' ');
  out += "  ";
  out += WeekdayOf(dayNumber);
  out += '.';
  out += std::to_string(day);
  out += '.';
  out += std::to_string(month);
  out += ".|";
  out += line;
  out += "\r\n";
  return out;
}

// Calls `f` for every line of `text`, split at CR LF, lone CR and lone LF.
// A line end at the very end adds no empty line.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  std::size_t start = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    f(text.substr(start, i - start));
    if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) f(text.substr(start));
}

// Ordinal order: unsigned bytes, a prefix before the longer line.
bool ByteLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0;
  return a.size() < b.size();
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int DayNumber(int day, int month, int year) {
  const std::int64_t n = DayNumberWide(day, month, year);
  return static_cast<int>(std::clamp<std::int64_t>(n, INT_MIN, INT_MAX));
}

std::string WeekdayAbbrev(int dayNumber) { return std::string(WeekdayOf(dayNumber)); }

int NumberOrZero(std::string_view field) {
  // Only '-' and digits count; the kept text must be an optional leading '-'
  // and at least one digit, and fit in 32 bits.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(INT_MAX) + 1;
  bool kept = false;
  bool negative = false;
  bool digits = false;
  std::int64_t value = 0;
  for (const char c : field) {
    if (c == '-') {
      if (kept) return 0;
      negative = true;
      kept = true;
    } else if (IsDigit(c)) {
      kept = true;
      digits = true;
      value = value * 10 + (c - '0');
      if (value > kLimit) return 0;  // stop early: long runs of digits stay cheap
    }
  }
  if (!digits) return 0;
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? 0 : static_cast<int>(value);
}

std::string ReminderLine(std::string_view line, int year, int todayNumber) {
  std::size_t first = 0;
  while (first < line.size() && !IsDigit(line[first])) ++first;
  std::string_view rest = line.substr(first);

  const std::size_t dayDot = rest.find('.');
  if (dayDot == std::string_view::npos) return {};
  const int day = NumberOrZero(rest.substr(0, dayDot));
  if (day < 1 || day > 31) return MessageBlock(line);
  rest.remove_prefix(dayDot + 1);

  const std::size_t monthDot = rest.find('.');
  const std::string_view monthField =
      monthDot == std::string_view::npos ? rest.substr(0, 2) : rest.substr(0, monthDot);
  const int month = NumberOrZero(monthField);
  if (month < 0 || month > 12) return MessageBlock(line);

  const std::int64_t n = DayNumberWide(day, month, year);
  const std::int64_t d = n - todayNumber;
  if (d < -kReminderWindowDays || d > kReminderWindowDays) return {};
  return ReportEntry(line, static_cast<int>(d), n, day, month);
}

std::string SortReport(std::string_view entries) {
  std::vector<std::string_view> lines;
  ForEachLine(entries, [&](std::string_view l) { lines.push_back(l); });
  // A stable sort gives exactly what passes of adjacent swaps of strictly
  // greater neighbours give, without their quadratic time.
  std::stable_sort(lines.begin(), lines.end(), ByteLess);

  std::string out;
  out.reserve(entries.size() + 2);
  for (std::string_view l : lines) {
    if (!l.empty()) l.remove_prefix(1);
    out += l;
    out += "\r\n";
  }
  return out;
}

std::string BuildReminderReport(std::string_view text, int day, int month, int year) {
  // Trailing blanks, control characters and empty lines drop out. Compare as
  // unsigned bytes, or UTF-8 bytes would count as controls.
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) {
    text.remove_suffix(1);
  }
  const int todayNumber = DayNumber(day, month, year);

  std::string entries;
  std::string blocks;
  ForEachLine(text, [&](std::string_view line) {
    std::string r = ReminderLine(line, year, todayNumber);
    if (r.empty()) return;
    if (r.front() == '\r') {
      blocks += r;
    } else {
      entries += r;
    }
  });
  std::string report = SortReport(entries);
  report += blocks;
  return report;
}

}  // namespace kladdo
