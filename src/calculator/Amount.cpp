// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/Amount.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kladdo {
namespace {

// Longer amount texts are not read at all (and could not be meant as one).
constexpr std::size_t kMaxAmountChars = 255;
// The patterns carry nine decimals; more would go beyond what the
// extended type can hold for any sensible amount.
constexpr int kMaxDecimals = 9;
constexpr long double kExponentFrom = 1e18L;
// From 10^10 on, nine decimals would show the binary noise of the extended
// type; there the display keeps 17 significant digits.
constexpr long double kSignificantFrom = 1e10L;
constexpr int kSignificantDigits = 17;

unsigned long long Power10(int n) {
  unsigned long long p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsPlaceholder(char c) { return c == '#' || c == '0'; }

// A separator must be something to look for; a missing one reads as comma.
std::string_view UsableSeparator(std::string_view separator) {
  return separator.empty() ? std::string_view(",") : separator;
}

void ReplaceFirst(std::string& text, char what, std::string_view by) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, 1, by);
}

long double Finite(long double v) {
  if (std::isnan(v)) return 0.0L;
  if (std::isinf(v)) return v > 0 ? LDBL_MAX : -LDBL_MAX;
  return v;
}

// Reads [sign] digits [separator digits] with at least one digit; anything
// else (or a text of more than kMaxAmountChars characters) gives 0.
long double ReadStrictNumber(std::string_view kept, std::string_view sep) {
  std::size_t pos = 0;
  std::size_t chars = 0;
  bool negative = false;
  if (pos < kept.size() && (kept[pos] == '+' || kept[pos] == '-')) {
    negative = kept[pos] == '-';
    ++pos;
    ++chars;
  }
  std::string plain;  // digits with "." as the decimal point, as from_chars wants it
  std::size_t digits = 0;
  while (pos < kept.size() && IsDigit(kept[pos])) {
    plain += kept[pos++];
    ++digits;
    ++chars;
  }
  if (pos < kept.size() && kept.compare(pos, sep.size(), sep) == 0) {
    pos += sep.size();
    ++chars;
    if (plain.empty()) plain.push_back('0');
    std::string fraction;
    while (pos < kept.size() && IsDigit(kept[pos])) {
      fraction += kept[pos++];
      ++digits;
      ++chars;
    }
    if (!fraction.empty()) {
      plain += '.';
      plain += fraction;
    }
  }
  if (pos != kept.size() || digits == 0 || chars > kMaxAmountChars) return 0.0L;

  long double value = 0.0L;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // Out of range cannot happen below 256 characters; stay safe anyway.
  if (ec != std::errc() || end != plain.data() + plain.size()) return 0.0L;
  value = Finite(value);
  return negative ? -value : value;
}

// "1,5E18": general format, 15 significant digits, trailing zeros dropped.
std::string ExponentForm(long double value, std::string_view sep) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                    std::chars_format::scientific, 14);
  const std::string_view text(buffer.data(), result.ec == std::errc() ? result.ptr - buffer.data() : 0);
  // text is "d.dddddddddddddde+x..."
  const std::size_t e = text.find('e');
  if (text.empty() || e == std::string_view::npos) return "0";
  std::string_view mantissa = text.substr(0, e);
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) exponent.remove_prefix(1);
  while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);

  std::string fraction(mantissa.size() > 2 ? mantissa.substr(2) : std::string_view());
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  std::string out;
  if (value < 0) out += '-';
  out += mantissa.front();
  if (!fraction.empty()) {
    out += sep;
    out += fraction;
  }
  out += 'E';
  out += exponent;
  return out;
}

// Splits `magnitude` (below 10^18) into its integer part and `decimals`
// decimals, rounded at the last decimal. Integer and fraction are handled
// apart: the fraction is exact after the split.
void RoundToDecimals(long double magnitude, int decimals, unsigned long long& whole, unsigned long long& fraction) {
  const unsigned long long scale = Power10(decimals);
  const long double intPart = std::trunc(magnitude);
  whole = static_cast<unsigned long long>(intPart);
  fraction = static_cast<unsigned long long>(std::round((magnitude - intPart) * static_cast<long double>(scale)));
  if (fraction >= scale) {
    ++whole;
    fraction -= scale;
  }
}

// The same for large magnitudes, where the extended type no longer holds nine
// decimals: at most kSignificantDigits digits in all, correctly rounded from
// the binary value, so that 22165972725,7 does not show as 22165972725,699999999.
// False (and nothing set) when the rounded value reaches 10^18.
bool RoundSignificant(long double magnitude, int decimals, unsigned long long& whole, unsigned long long& fraction) {
  int precision = kSignificantDigits - 1;
  std::array<char, 64> buffer{};
  std::string_view text;
  int exponent = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, precision);
    text = std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    // Fewer decimals than digits after the point: round once more, at the last decimal.
    if (precision - exponent <= decimals) break;
    precision = exponent + decimals;
  }
  if (exponent >= 18) return false;
  std::string digits;  // all significant digits, without the point
  for (char c : text.substr(0, text.find('e')))
    if (IsDigit(c)) digits += c;
  const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() < intDigits) digits.resize(intDigits, '0');  // 10^17 and more: 18 integer digits
  whole = std::stoull(digits.substr(0, intDigits));
  std::string decimalDigits = digits.substr(intDigits);
  decimalDigits.resize(static_cast<std::size_t>(decimals), '0');
  fraction = decimalDigits.empty() ? 0 : std::stoull(decimalDigits);
  return true;
}

}  // namespace

long double ParseAmount(std::string_view text, std::string_view separator) {
  const std::string_view sep = UsableSeparator(separator);

  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  std::string_view trimmed = text.substr(begin, end - begin);

  const std::size_t doubleSpace = trimmed.find("  ");
  if (doubleSpace != std::string_view::npos) trimmed = trimmed.substr(0, doubleSpace);

  std::string work(trimmed);
  ReplaceFirst(work, '.', sep);
  ReplaceFirst(work, ',', sep);

  std::string kept;
  for (std::size_t i = 0; i < work.size();) {
    if (work.compare(i, sep.size(), sep) == 0) {
      kept.append(sep);
      i += sep.size();
    } else {
      const char c = work[i++];
      if (IsDigit(c) || c == '+' || c == '-') kept += c;
    }
  }
  if (kept.empty()) return 0.0L;
  return ReadStrictNumber(kept, sep);
}

std::string FormatAmount(long double value, std::string_view pattern, std::string_view separator) {
  value = Finite(value);
  const long double magnitude = std::fabs(value);
  if (magnitude >= kExponentFrom) return ExponentForm(value, UsableSeparator(separator));

  const std::size_t dot = pattern.find('.');
  const std::string_view intPattern = pattern.substr(0, dot);
  const std::string_view decPattern =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);

  // Integer placeholders, and how many of them (from the first "0" on) always write a digit.
  std::size_t intSlots = 0;
  std::size_t minIntDigits = 0;
  for (char c : intPattern) {
    if (!IsPlaceholder(c)) continue;
    ++intSlots;
    if (c == '0' || minIntDigits > 0) ++minIntDigits;
  }
  // Decimal placeholders, and how many (up to the last "0") always write a digit.
  std::size_t decSlots = 0;
  std::size_t minDecimals = 0;
  for (char c : decPattern) {
    if (!IsPlaceholder(c)) continue;
    ++decSlots;
    if (c == '0') minDecimals = decSlots;
  }
  const int decimals = static_cast<int>(std::min<std::size_t>(decSlots, kMaxDecimals));
  minDecimals = std::min<std::size_t>(minDecimals, decimals);

  unsigned long long whole = 0;
  unsigned long long fraction = 0;
  // Just below 10^18 the 17 digits would round up to 10^18, which the pattern
  // cannot show and the exponent form does not read back as the same sum:
  // there the integer digits stay as they are.
  if (magnitude < kSignificantFrom || !RoundSignificant(magnitude, decimals, whole, fraction))
    RoundToDecimals(magnitude, decimals, whole, fraction);
  // A value that rounds to zero is zero: no "-,00" for -0.0000000001.
  const bool negative = value < 0 && (whole != 0 || fraction != 0);

  std::string decDigits;
  if (decimals > 0) {
    decDigits = std::to_string(fraction);
    decDigits.insert(0, static_cast<std::size_t>(decimals) - decDigits.size(), '0');
  }
  while (decDigits.size() > minDecimals && decDigits.back() == '0') decDigits.pop_back();

  std::string intDigits = whole == 0 ? std::string() : std::to_string(whole);
  if (intDigits.size() < minIntDigits) intDigits.insert(0, minIntDigits - intDigits.size(), '0');

  const std::string t = (negative ? "-" : "") + intDigits;

  std::string out;
  // Integer placeholders take the characters of t right-aligned; surplus
  // characters all go to the first placeholder.
  if (intSlots == 0) out += t;
  std::size_t slot = 0;
  for (char c : intPattern) {
    if (!IsPlaceholder(c)) {
      out += c;
      continue;
    }
    if (t.size() >= intSlots) {
      if (slot == 0) {
        out.append(t, 0, t.size() - intSlots + 1);
      } else {
        out += t[t.size() - intSlots + slot];
      }
    } else {
      const std::size_t empty = intSlots - t.size();
      if (slot >= empty) out += t[slot - empty];
    }
    ++slot;
  }
  if (dot == std::string_view::npos) return out;

  if (!decDigits.empty()) out += UsableSeparator(separator);
  // Decimal placeholders take the kept decimals from the left.
  slot = 0;
  for (char c : decPattern) {
    if (!IsPlaceholder(c)) {
      out += c;
      continue;
    }
    if (slot < decDigits.size()) out += decDigits[slot];
    ++slot;
  }
  return out;
}

std::string AmountText(std::string_view lineFromCaret) {
  std::string out;
  for (char c : lineFromCaret) {
    if (IsDigit(c) || c == ',' || c == '-') out += c;
  }
  return out;
}

std::string_view ValuePatternFor(std::string_view amountText) {
  return amountText.find(",00") != std::string_view::npos ? kValuePatternCents : kValuePattern;
}

long double AddAmounts(long double a, long double b) {
  const long double sum = Finite(a) + Finite(b);
  if (std::isinf(sum)) return sum > 0 ? LDBL_MAX : -LDBL_MAX;
  return sum;
}

AddPressResult PressAdd(const AddPressInput& input) {
  AddPressResult result;
  const std::string_view sep = UsableSeparator(input.separator);
  const std::string_view rest =
      input.caretByte < input.line.size() ? input.line.substr(input.caretByte) : std::string_view();
  const std::string amountText = AmountText(rest);

  result.value = ParseAmount(amountText, sep);
  if (input.minus) result.value = -result.value;
  result.valueText = FormatAmount(result.value, ValuePatternFor(amountText), sep);

  const long double before = ParseAmount(input.sumText, sep);
  result.sumClamped = !std::isfinite(before + result.value);
  result.sum = AddAmounts(before, result.value);
  result.sumText = FormatAmount(result.sum, kSumPattern, sep);
  return result;
}

bool AppendsLineOnMove(int caretLine, int lineCount) { return lineCount <= caretLine + 1; }

namespace {

// Length of the UTF-8 sequence at `i`, or 1 for a byte that does not start a
// valid one (the editor shows such a byte as one character of its own).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t length = 1;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // overlong
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;   // overlong
    if (c == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 1;
  }
  if (i + length > s.size()) return 1;
  const auto second = static_cast<unsigned char>(s[i + 1]);
  if (second < low || second > high) return 1;
  for (std::size_t k = 2; k < length; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

std::size_t ByteOffsetForDisplayColumn(std::string_view line, int displayColumn, int tabWidth) {
  const long long tab = std::max(tabWidth, 1);
  long long column = 1;
  std::size_t i = 0;
  while (i < line.size()) {
    if (column >= displayColumn) return i;
    if (line[i] == '\t') {
      column = ((column - 1) / tab + 1) * tab + 1;
      ++i;
    } else {
      i += Utf8SequenceLength(line, i);
      ++column;
    }
  }
  return line.size();
}

}  // namespace kladdo
