// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and showing amounts, and one press of "+" or "-". The input is
// read as an amount text with "," and with "." as the separator; its first
// 10 bytes also make an extended-precision value (the integer bit set as
// the exponent demands, so every pattern is a value arithmetic can give);
// its first line and the rest make a press of the calculator.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "calculator/Amount.h"

namespace {

constexpr std::string_view kPatterns[] = {kladdo::kValuePatternCents, kladdo::kValuePattern,
                                          kladdo::kSumPattern};
constexpr std::string_view kSeparators[] = {",", "."};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

long double ReadC(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

// The amount as the reading steps describe it, for a one-byte separator.
long double ExpectedAmount(std::string_view text, char sep) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  text = text.substr(0, text.find("  "));
  std::string work(text);
  if (const auto p = work.find('.'); p != std::string::npos) work[p] = sep;
  if (const auto p = work.find(','); p != std::string::npos) work[p] = sep;
  std::string kept;
  for (char c : work) {
    if (IsDigit(c) || c == '+' || c == '-' || c == sep) kept += c;
  }
  if (kept.empty() || kept.size() >= 256) return 0;
  std::size_t i = 0;
  bool negative = false;
  if (kept[i] == '+' || kept[i] == '-') negative = kept[i++] == '-';
  std::string number;
  std::size_t digits = 0;
  while (i < kept.size() && IsDigit(kept[i])) number += kept[i++], ++digits;
  if (i < kept.size() && kept[i] == sep) {
    number += '.';
    ++i;
    while (i < kept.size() && IsDigit(kept[i])) number += kept[i++], ++digits;
  }
  if (i != kept.size() || digits == 0) return 0;
  const long double v = ReadC("0" + number);
  return negative ? -v : v;
}

bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Splits "ddd ddd ddd" (each group 0-3 digits, filled from the left) into
// its digits; false when the text has another shape.
bool DecimalGroups(std::string_view s, std::string& digits) {
  const auto a = s.find(' ');
  if (a == std::string_view::npos) return false;
  const auto b = s.find(' ', a + 1);
  if (b == std::string_view::npos) return false;
  const std::string_view g[] = {s.substr(0, a), s.substr(a + 1, b - a - 1), s.substr(b + 1)};
  for (int k = 0; k < 3; ++k) {
    if (g[k].size() > 3 || !AllDigits(g[k])) return false;
    if (k > 0 && !g[k].empty() && g[k - 1].size() != 3) return false;
  }
  digits = std::string(g[0]) + std::string(g[1]) + std::string(g[2]);
  return true;
}

void CheckExponentForm(const std::string& shown, long double v, char sep) {
  std::size_t i = 0;
  const bool negative = !shown.empty() && shown[0] == '-';
  if (negative) ++i;
  FUZZ_CHECK(negative == (v < 0));
  FUZZ_CHECK(i < shown.size() && shown[i] >= '1' && shown[i] <= '9');
  std::string mantissa(1, shown[i++]);
  if (i < shown.size() && shown[i] == sep) {
    ++i;
    const std::size_t start = i;
    while (i < shown.size() && IsDigit(shown[i])) ++i;
    FUZZ_CHECK(i > start && i - start <= 14 && shown[i - 1] != '0');
    mantissa += "." + shown.substr(start, i - start);
  }
  FUZZ_CHECK(i < shown.size() && shown[i] == 'E');
  const std::string exponent = shown.substr(i + 1);
  FUZZ_CHECK(!exponent.empty() && AllDigits(exponent) && exponent[0] != '0');
  const long double magnitude = std::isinf(v) ? LDBL_MAX : std::fabs(v);
  const long double read = ReadC(mantissa + "e" + exponent);
  FUZZ_CHECK(std::fabs(read - magnitude) <= magnitude * 1e-14L);
}

void CheckShown(long double v, std::string_view pattern, std::string_view separator) {
  const std::string shown = kladdo::FormatAmount(v, pattern, separator);
  const char sep = separator[0];
  for (char c : shown) FUZZ_CHECK(IsDigit(c) || c == ' ' || c == '-' || c == 'E' || c == sep);
  if (std::isnan(v)) {
    FUZZ_CHECK(shown == kladdo::FormatAmount(0.0L, pattern, separator));
    return;
  }
  if (std::isinf(v) || std::fabs(v) >= 1e18L) {
    CheckExponentForm(shown, v, sep);
    return;
  }

  // integer section, separator and decimals (when any), decimal groups
  const std::size_t minDecimals = pattern == kladdo::kValuePattern ? 0 : 2;
  const auto at = shown.find(sep);
  std::string intSection;
  std::string decimals;
  if (at == std::string::npos) {
    FUZZ_CHECK(minDecimals == 0 && shown.size() >= 2 && shown.substr(shown.size() - 2) == "  ");
    intSection = shown.substr(0, shown.size() - 2);
  } else {
    intSection = shown.substr(0, at);
    FUZZ_CHECK(DecimalGroups(std::string_view(shown).substr(at + 1), decimals));
    FUZZ_CHECK(!decimals.empty() && decimals.size() >= minDecimals);
    FUZZ_CHECK(decimals.size() == minDecimals || decimals.back() != '0');
  }
  // " " + T for up to three characters, otherwise the last three apart
  const auto blank = intSection.rfind(' ');
  FUZZ_CHECK(blank != std::string::npos);
  const std::string head = intSection.substr(0, blank);
  const std::string tail = intSection.substr(blank + 1);
  FUZZ_CHECK(tail.size() <= 3 && (head.empty() || tail.size() == 3));
  std::string t = head + tail;
  const bool negative = !t.empty() && t[0] == '-';
  const std::string intDigits = negative ? t.substr(1) : t;
  FUZZ_CHECK(AllDigits(intDigits));
  if (pattern == kladdo::kSumPattern) {
    FUZZ_CHECK(!intDigits.empty() && (intDigits == "0" || intDigits[0] != '0'));
  } else {
    FUZZ_CHECK(intDigits.empty() || intDigits[0] != '0');
  }
  const long double read = ReadC("0" + intDigits + "." + decimals + "0");
  // Just below 10^18 the digits stay as they are: 17 would make 10^18.
  if (std::fabs(v) < 1e10L || std::fabs(v) >= 999999999999999995.0L) {
    // nine decimals, rounded
    FUZZ_CHECK(std::fabs(read - std::fabs(v)) <= 6e-10L + std::fabs(v) * 1e-18L);
  } else {
    // at most 17 significant digits, rounded
    std::string digits = intDigits + decimals;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    FUZZ_CHECK(digits.size() <= 17);
    FUZZ_CHECK(std::fabs(read - std::fabs(v)) <= std::fabs(v) * 5.01e-17L);
  }
  FUZZ_CHECK(!negative || (v < 0 && read != 0));
  FUZZ_CHECK(negative || !(v < 0 && read != 0));
  // What is shown reads back as itself.
  FUZZ_CHECK(kladdo::FormatAmount(kladdo::ParseAmount(shown, separator), pattern, separator) == shown);
}

long double ValueFromBits(const std::uint8_t* bytes) {
  unsigned char raw[sizeof(long double)] = {};
  std::memcpy(raw, bytes, 10);
  const unsigned exponent = (raw[9] & 0x7Fu) << 8 | raw[8];
  if (exponent != 0) {
    raw[7] |= 0x80;  // the integer bit of a normal number, infinity or NaN
  } else {
    raw[7] &= 0x7F;  // zero or subnormal
  }
  long double v;
  std::memcpy(&v, raw, sizeof v);
  return v;
}

void CheckPress(std::string_view line, std::size_t caret, bool minus, std::string_view sumText,
                std::string_view sep) {
  const kladdo::AddPressResult r = kladdo::PressAdd({line, caret, minus, sumText, sep});
  const std::string_view rest = caret < line.size() ? line.substr(caret) : std::string_view();
  std::string amountText;
  for (char c : rest) {
    if (IsDigit(c) || c == ',' || c == '-') amountText += c;
  }
  const long double value = kladdo::ParseAmount(amountText, sep);
  FUZZ_CHECK(r.value == (minus ? -value : value));
  const bool cents = amountText.find(",00") != std::string::npos;
  FUZZ_CHECK(r.valueText ==
             kladdo::FormatAmount(r.value, cents ? kladdo::kValuePatternCents : kladdo::kValuePattern, sep));

  const long double before = kladdo::ParseAmount(sumText, sep);
  const long double sum = before + r.value;
  FUZZ_CHECK(std::isfinite(r.sum));
  if (std::isfinite(sum)) {
    FUZZ_CHECK(r.sum == sum && !r.sumClamped);
  } else {
    FUZZ_CHECK(r.sumClamped && r.sum == (sum > 0 ? LDBL_MAX : -LDBL_MAX));
  }
  FUZZ_CHECK(r.sumText == kladdo::FormatAmount(r.sum, kladdo::kSumPattern, sep));

  // A press on an empty line adds nothing and leaves the sum's text alone
  // (below 10^18, where it reads back as the value it shows).
  const kladdo::AddPressResult next = kladdo::PressAdd({"", 0, minus, r.sumText, sep});
  FUZZ_CHECK(next.valueText == "   ");
  if (std::fabs(r.sum) < 1e18L) FUZZ_CHECK(next.sumText == r.sumText);
}

// Where the editor's characters start: a well-formed UTF-8 character is
// one, any other byte (a tab too) is one of its own.
std::vector<bool> CharacterStarts(std::string_view line) {
  std::vector<bool> starts(line.size() + 1, false);
  std::size_t i = 0;
  while (i < line.size()) {
    starts[i] = true;
    const auto c = static_cast<unsigned char>(line[i]);
    const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    i += n > 1 && fuzz::IsValidUtf8(line.substr(i, n)) && i + n <= line.size() ? n : 1;
  }
  starts[line.size()] = true;
  return starts;
}

// Columns map to bytes in order, never past the end and never into the
// middle of a character.
void CheckColumns(std::string_view line, int tabWidth) {
  const std::vector<bool> starts = CharacterStarts(line);
  std::size_t previous = 0;
  const int last = static_cast<int>(std::min<std::size_t>(line.size(), 200)) + 2;
  for (int column = -1; column <= last; ++column) {
    const std::size_t at = kladdo::ByteOffsetForDisplayColumn(line, column, tabWidth);
    FUZZ_CHECK(at >= previous && at <= line.size());
    FUZZ_CHECK(starts[at]);
    previous = at;
  }
  FUZZ_CHECK(kladdo::ByteOffsetForDisplayColumn(line, INT32_MAX, tabWidth) == line.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  for (std::string_view sep : kSeparators) {
    const long double v = kladdo::ParseAmount(text, sep);
    FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(v == ExpectedAmount(text, sep[0]));
    for (std::string_view pattern : kPatterns) CheckShown(v, pattern, sep);
  }

  if (size >= 10) {
    const long double v = ValueFromBits(data);
    const long double values[] = {v, v * 2, v / 1e9L, kladdo::AddAmounts(v, v)};
    for (long double x : values) {
      for (std::string_view sep : kSeparators) {
        for (std::string_view pattern : kPatterns) CheckShown(x, pattern, sep);
      }
    }
    const long double sum = kladdo::AddAmounts(v, v);
    FUZZ_CHECK(!std::isinf(sum));
  }

  const std::size_t lineEnd = text.find('\n');
  const std::string_view line = text.substr(0, lineEnd);
  const std::string_view sumText = lineEnd == std::string_view::npos ? "0" : text.substr(lineEnd + 1);
  const std::size_t caret = size == 0 ? 0 : data[size - 1] % (line.size() + 2);
  for (std::string_view sep : kSeparators) CheckPress(line, caret, size % 2 == 1, sumText, sep);
  CheckColumns(line, size == 0 ? 8 : data[0] % 10);

  // Any separator at all, even an odd one: still a finite number.
  if (size >= 2) {
    const std::string_view sep = text.substr(0, data[0] % 3);
    const long double v = kladdo::ParseAmount(text.substr(2), sep);
    FUZZ_CHECK(std::isfinite(v));
    (void)kladdo::FormatAmount(v, kladdo::kSumPattern, sep);
    FUZZ_CHECK(std::isfinite(kladdo::PressAdd({line, caret, true, text.substr(2), sep}).sum));
  }
  return 0;
}
