// SPDX-License-Identifier: GPL-3.0-or-later
// The date scan of a line and the reminder report. The input is sheet text,
// scanned for a few fixed todays. An input that starts with the byte 0xFF
// brings its own: 4 bytes year, 4 bytes today's day number, 1 byte day,
// 1 byte month (for the whole report), then the text.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FuzzCheck.h"
#include "reminders/Reminders.h"

namespace {

// The number the '-' and digit characters of a field spell, by the strict
// conversion; 0 when they spell none.
int FieldNumber(std::string_view field) {
  std::string kept;
  for (char c : field) {
    if (c == '-' || (c >= '0' && c <= '9')) kept += c;
  }
  int value = 0;
  const char* end = kept.data() + kept.size();
  const auto [ptr, ec] = std::from_chars(kept.data(), end, value);
  if (kept.empty() || ec != std::errc() || ptr != end) return 0;
  return value;
}

// The day-number formula with truncating divisions, in 64 bits.
std::int64_t Ordinal(int day, int month, int year) {
  const std::int64_t y = static_cast<std::int64_t>(year) - 1;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  std::int64_t shift = 0;
  if (month > 2) shift = leap ? -1 : -2;
  return 365 * y + y / 4 - y / 100 + y / 400 + (367 * static_cast<std::int64_t>(month) - 362) / 12 +
         shift + day;
}

// Days from 1970-01-01 for a proper civil date (the usual era algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// For years from 1 on the formula is the proleptic Gregorian ordinal; a day
// past its month runs on, month 0 is the December before (day D of it is
// D + 1 December).
void CheckOrdinal(int day, int month, int year) {
  if (year < 1 || month < 0 || month > 12) return;
  const std::int64_t dayOne = DaysFromCivil(1, 1, 1);
  const std::int64_t first = month == 0 ? DaysFromCivil(year - 1, 12, 1) - dayOne + 1
                                        : DaysFromCivil(year, static_cast<unsigned>(month), 1) - dayOne + 1;
  const std::int64_t expected = month == 0 ? first + day : first + day - 1;
  FUZZ_CHECK(Ordinal(day, month, year) == expected);
}

std::string Weekday(std::int64_t n) {
  static const char* const names[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  return names[((n % 7) + 7) % 7];
}

std::string RelativeText(int d) {
  if (d == 0) return "Heute!";
  if (d == 1) return "Morgen!";
  if (d == -1) return "Gestern!";
  return d > 0 ? "In  " + std::to_string(d) + " Tagen" : "Vor " + std::to_string(-d) + " Tagen";
}

std::string Block(std::string_view line) {
  return "\r\nDie folgende Zeile in der Termindatei enth\xC3\xA4lt Zahlen, die keine Datumsangaben sind:\r\n" +
         std::string(line) + "\r\n";
}

// What a line yields, step by step: the scan written out a second time, plainly.
std::string ExpectedReminder(std::string_view line, int year, int todayNumber) {
  const std::size_t first = line.find_first_of("0123456789");
  if (first == std::string_view::npos) return {};
  std::string_view rest = line.substr(first);
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return {};
  const int day = FieldNumber(rest.substr(0, dot));
  if (day < 1 || day > 31) return Block(line);
  rest = rest.substr(dot + 1);
  const std::size_t dot2 = rest.find('.');
  const int month = FieldNumber(dot2 == std::string_view::npos ? rest.substr(0, 2) : rest.substr(0, dot2));
  if (month < 0 || month > 12) return Block(line);

  CheckOrdinal(day, month, year);
  const std::int64_t n = Ordinal(day, month, year);
  const std::int64_t d = n - todayNumber;
  if (d < -10 || d > 10) return {};
  std::string entry(1, static_cast<char>(77 + d));
  entry += RelativeText(static_cast<int>(d));
  FUZZ_CHECK(entry.size() <= 13);
  entry.resize(25, ' ');
  entry += "  " + Weekday(n) + "." + std::to_string(day) + "." + std::to_string(month) + ".|";
  entry += line;
  entry += "\r\n";
  return entry;
}

void CheckLine(std::string_view line, int year, int todayNumber) {
  const std::string got = kladdo::ReminderLine(line, year, todayNumber);
  FUZZ_CHECK(got == ExpectedReminder(line, year, todayNumber));
  if (!got.empty() && got.front() != '\r') {
    FUZZ_CHECK(got.front() >= 'C' && got.front() <= 'W');
    // key and padded text, blanks, weekday, ".d", ".m", ".|", the line, CR LF
    FUZZ_CHECK(got.size() >= 25 + 2 + 2 + 2 + 2 + 2 + line.size() + 2);
  }
}

// Byte order as unsigned bytes, a prefix first: what std::string's compare does.
std::string ExpectedSort(std::string_view entries) {
  std::vector<std::string> lines = fuzz::SplitAtLineEnds(entries);
  std::stable_sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += (l.empty() ? l : l.substr(1)) + "\r\n";
  return out;
}

std::string ExpectedReport(std::string_view text, int day, int month, int year) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  const std::int64_t today = std::clamp<std::int64_t>(Ordinal(day, month, year), INT_MIN, INT_MAX);
  std::string entries;
  std::string blocks;
  for (const auto& line : fuzz::SplitAtLineEnds(text)) {
    const std::string r = ExpectedReminder(line, year, static_cast<int>(today));
    if (r.empty()) continue;
    (r.front() == '\r' ? blocks : entries) += r;
  }
  return ExpectedSort(entries) + blocks;
}

void CheckText(std::string_view text, int todayDay, int todayMonth, int year, int todayNumber) {
  for (const auto& line : fuzz::SplitAtLineEnds(text)) CheckLine(line, year, todayNumber);
  FUZZ_CHECK(kladdo::DayNumber(todayDay, todayMonth, year) ==
             std::clamp<std::int64_t>(Ordinal(todayDay, todayMonth, year), INT_MIN, INT_MAX));
  FUZZ_CHECK(kladdo::BuildReminderReport(text, todayDay, todayMonth, year) ==
             ExpectedReport(text, todayDay, todayMonth, year));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // The report sort on its own, for any text.
  FUZZ_CHECK(kladdo::SortReport(text) == ExpectedSort(text));

  if (size >= 11 && data[0] == 0xFF) {
    std::int32_t year = 0;
    std::int32_t today = 0;
    std::memcpy(&year, data + 1, 4);
    std::memcpy(&today, data + 5, 4);
    const int day = static_cast<std::int8_t>(data[9]);
    const int month = static_cast<std::int8_t>(data[10]);
    text.remove_prefix(11);
    for (const auto& line : fuzz::SplitAtLineEnds(text)) CheckLine(line, year, today);
    CheckText(text, day, month, year, static_cast<int>(std::clamp<std::int64_t>(Ordinal(day, month, year),
                                                                                 INT_MIN, INT_MAX)));
    return 0;
  }

  struct Today {
    int day, month, year;
  };
  // Mid-January, a leap day, both sides of a turn of the year.
  static const Today todays[] = {{15, 1, 2024}, {29, 2, 2024}, {1, 3, 2023}, {31, 12, 2023}, {2, 1, 2025}};
  for (const Today& t : todays) {
    CheckText(text, t.day, t.month, t.year, static_cast<int>(Ordinal(t.day, t.month, t.year)));
  }
  FUZZ_CHECK(Ordinal(15, 1, 2024) == 738900);
  return 0;
}
