// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever a user types must read as a finite number and show as digits:
// random bytes, soups of digits, signs and separators, very long numbers,
// and values from the whole range of long double.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "calculator/Amount.h"

namespace kladdo {
namespace {

// Feeds generated input to the amount functions and checks rules that must hold for each result,
// where fixed expected texts would cover only chosen cases. The makers of random text in the
// fixture draw from one seeded generator, and their output goes through CheckText, which parses
// it, formats the value in each pattern and presses add, once per separator. Values of extreme
// size are built directly as long double and only formatted and read back. The last test checks
// the mapping from display column to byte offset. Each draw advances the shared generator, so an
// added or moved draw changes the later inputs of that test.
const std::vector<std::string> kSeparators = {",", "."};
const std::vector<std::string_view> kPatterns = {kValuePatternCents, kValuePattern, kSumPattern};

// Only digits, spaces, "-", "E" and the separator ever appear in a display
// text, so "nan" and "inf" cannot.
bool IsDisplayText(const std::string& s, const std::string& sep) {
  for (char c : s) {
    // With "." as separator a comma fails here, so a text formatted with the wrong separator is
    // caught too.
    if (!((c >= '0' && c <= '9') || c == ' ' || c == '-' || c == 'E' || c == sep[0])) return false;
  }
  return !s.empty();
}

// Accepts an optional minus, one digit 1 to 9, an optional fraction and "E" with an unsigned
// exponent up to the end of the text. "1,5E18" passes with two significant digits; "1,50E18",
// "10E18" and "1E018" fail.
bool IsExponentForm(const std::string& s, const std::string& sep) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  if (i >= s.size() || s[i] < '1' || s[i] > '9') return false;
  ++i;
  std::size_t significant = 1;
  if (i < s.size() && s[i] == sep[0]) {
    ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start || s[i - 1] == '0') return false;  // no empty or zero-ended fraction
    significant += i - start;
  }
  if (significant > 15 || i >= s.size() || s[i] != 'E') return false;
  ++i;
  if (i >= s.size() || s[i] == '0') return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

class Fuzz : public ::testing::Test {
 protected:
  // The seed is fixed and GoogleTest builds a new fixture for each test, so a test's inputs do not
  // depend on which tests ran before it.
  std::mt19937_64 rng{20240611};

  // Gives 0 to n - 1; n must be at least 1, because n - 1 wraps round for 0.
  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

  std::string RandomBytes(std::size_t maxLength) {
    std::string s(Below(maxLength + 1), '\0');
    for (char& c : s) c = static_cast<char>(Below(256));
    return s;
  }

  std::string Soup(std::size_t maxLength) {
    static const std::string alphabet = "0123456789000999+-,.,.  \t\r\nEe\x01\xc3\xa4";
    std::string s(Below(maxLength + 1), ' ');
    for (char& c : s) c = alphabet[Below(alphabet.size())];
    return s;
  }

  std::string LongNumber() {
    // The lengths crowd round the reading limit of 255 characters, since a minus and a separator
    // count as well: 254 digits with both make 256.
    static const std::vector<std::size_t> lengths = {253, 254, 255, 256, 257, 300, 1000, 10000};
    std::string s;
    if (Below(2)) s += Below(2) ? '-' : '+';
    const std::size_t length = lengths[Below(lengths.size())];
    // The loop below stops at i == length, so length + 1 means no separator, 0 puts it before the
    // first digit and length after the last.
    const std::size_t separatorAt = Below(2) ? Below(length + 1) : length + 1;
    for (std::size_t i = 0; i <= length; ++i) {
      if (i == separatorAt) s += Below(2) ? ',' : '.';
      if (i < length) s += static_cast<char>('0' + Below(10));
    }
    return s;
  }

  void CheckText(const std::string& text) {
    for (const std::string& sep : kSeparators) {
      const long double v = ParseAmount(text, sep);
      ASSERT_TRUE(std::isfinite(v)) << "text of " << text.size() << " bytes";
      for (std::string_view pattern : kPatterns) {
        const std::string shown = FormatAmount(v, pattern, sep);
        ASSERT_TRUE(IsDisplayText(shown, sep)) << "'" << shown << "'";
      }
      // The position runs up to text.size() + 1, one beyond the end. Braces evaluate their entries
      // from left to right, which keeps the order of the draws fixed.
      const AddPressResult press = PressAdd({text, Below(text.size() + 2), Below(2) == 0, text, sep});
      ASSERT_TRUE(std::isfinite(press.sum));
      ASSERT_TRUE(IsDisplayText(press.valueText, sep)) << "'" << press.valueText << "'";
      ASSERT_TRUE(IsDisplayText(press.sumText, sep)) << "'" << press.sumText << "'";
    }
  }
};

TEST_F(Fuzz, RandomBytes) {
  for (int i = 0; i < 20000; ++i) ASSERT_NO_FATAL_FAILURE(CheckText(RandomBytes(i % 100 == 0 ? 600 : 40)));
}

TEST_F(Fuzz, DigitSignSeparatorSoup) {
  for (int i = 0; i < 20000; ++i) ASSERT_NO_FATAL_FAILURE(CheckText(Soup(i % 50 == 0 ? 400 : 24)));
}

TEST_F(Fuzz, VeryLongNumbers) {
  for (int i = 0; i < 400; ++i) ASSERT_NO_FATAL_FAILURE(CheckText(LongNumber()));
}

TEST_F(Fuzz, ValuesOfEveryMagnitude) {
  std::uniform_real_distribution<long double> mantissa(0.5L, 1.0L);
  std::uniform_int_distribution<int> exponent(LDBL_MIN_EXP - 64, LDBL_MAX_EXP);
  // The full exponent range rarely hits the sizes the patterns can show. This one runs from about
  // 10^-12 to 4.6 * 10^18, across both the ninth decimal and the change to exponent form.
  std::uniform_int_distribution<int> smallExponent(-40, 62);
  for (int i = 0; i < 20000; ++i) {
    const int e = i % 2 == 0 ? exponent(rng) : smallExponent(rng);
    long double v = std::ldexp(mantissa(rng), e);
    if (Below(2)) v = -v;
    for (const std::string& sep : kSeparators) {
      for (std::string_view pattern : kPatterns) {
        const std::string shown = FormatAmount(v, pattern, sep);
        ASSERT_TRUE(IsDisplayText(shown, sep)) << "'" << shown << "'";
        // The exponent form is not read back, because ParseAmount drops the "E": "1,5E18" would
        // read as 1.518.
        if (std::fabs(v) >= 1e18L) {
          ASSERT_TRUE(IsExponentForm(shown, sep)) << "'" << shown << "'";
          continue;
        }
        // Below 10^18 the text reads back as the value it shows.
        ASSERT_EQ(FormatAmount(ParseAmount(shown, sep), pattern, sep), shown) << "value " << v;
      }
    }
  }
}

TEST_F(Fuzz, ColumnsNeverLeaveTheLine) {
  for (int i = 0; i < 5000; ++i) {
    std::string line = RandomBytes(40);
    for (char& c : line) {
      if (Below(8) == 0) c = '\t';
    }
    const int tab = static_cast<int>(Below(10));
    std::size_t previous = 0;
    for (int column = -1; column < 500; ++column) {
      const std::size_t at = ByteOffsetForDisplayColumn(line, column, tab);
      ASSERT_LE(at, line.size());
      ASSERT_GE(at, previous);
      previous = at;
    }
    // Even 40 tabs of width 9 fill only 360 columns, so column 499 lies past the end and must give
    // the full size.
    ASSERT_EQ(previous, line.size());
  }
}

}  // namespace
}  // namespace kladdo
