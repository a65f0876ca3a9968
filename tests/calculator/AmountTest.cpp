// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and showing amounts, with both decimal separators.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ShownText.h"
#include "calculator/Amount.h"

namespace kladdo {
namespace {

// ---------------------------------------------------------------- reading

struct ParseRow {
  std::string text;
  // Compared exactly, so fractions need the L suffix: 356.06 without it is rounded to double first
  // and can differ from the parsed long double. A 0 stands both for a real zero and for a text
  // that is not read as a number.
  long double expected;
};

// Rows that read the same with either separator: the first "." and the first
// "," both become the separator.
const std::vector<ParseRow> kParseRows = {
    {"356,06", 356.06L},
    {"12.50", 12.5L},
    {"1 234,50", 1234.5L},
    {"1234,50", 1234.5L},
    {"1.234,56", 0},
    {"1,234.56", 0},
    {"12,50-3", 0},
    {"100  Euro 5", 100},
    {"abc", 0},
    {"", 0},
    {"-", 0},
    {"+", 0},
    {",", 0},
    {".", 0},
    {"+-5", 0},
    {"--5", 0},
    {"5-", 0},
    {"5", 5},
    {"-5", -5},
    {"+5", 5},
    {"5,", 5},
    {",5", 0.5L},
    {"-,5", -0.5L},
    {"2 858,48  ", 2858.48L},  // what the sum field shows
    {"2 858.48  ", 2858.48L},
    {"- 123,50  ", -123.5L},
    {" -,50  ", -0.5L},
    {"1234 567,891  ", 1234567.891L},
    {" 0,123 456 7", 0.1234567L},
    {"   ", 0},
    {"1,5E18", 1.518L},  // the letter is dropped, the exponent joins the decimals
    {"1.5E18", 1.518L},
    {"\t 42,5\r\n", 42.5L},
    {"\x01\x1f" "7\x7f", 7},  // DEL is not trimmed, but dropped like any other character
    {"12 345", 12345},
    {"1 2  3", 12},
    {"1e400", 1400},
    {"EUR 19,99", 19.99L},
    {"0,1", 0.1L},
    {"-0", 0},
    {"000012,5000", 12.5L},
};

// No row holds more than one "." and one ",", so the result cannot depend on the separator.
// "1.234,56" shows the price of that: both marks turn into separators, two separators make no
// number, and the result is 0 either way.
TEST(ParseAmount, TableWithBothSeparators) {
  for (const std::string& sep : kSeparators) {
    for (const ParseRow& row : kParseRows) {
      // EXPECT lets the remaining rows run after a mismatch, so one run lists all the rows that
      // changed.
      EXPECT_EQ(ParseAmount(row.text, sep), row.expected) << "text '" << row.text << "' separator " << sep;
    }
  }
}

TEST(ParseAmount, LaterPointsAndCommasDependOnTheSeparator) {
  // Only the first "." and the first "," become the separator; a later one
  // that is the separator itself makes a second separator, another one is dropped.
  struct Row {
    std::string text;
    long double withComma;
    long double withPoint;
  };
  // With a comma "1.2.3" first becomes "1,2.3"; the later point is not the separator and is
  // dropped, which leaves "1,23". With a point the second "." is itself a separator, so the text
  // has two and reads as 0. Rows with commas mirror this.
  const std::vector<Row> rows = {
      {"1.2.3", 1.23L, 0},
      {"1,2,3", 0, 1.23L},
      {"5,5,5", 0, 5.55L},
      {"5.5.5", 5.55L, 0},
      {"1.234.567", 1.234567L, 0},
      {"12,503,00", 0, 12.503L},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ParseAmount(row.text, ","), row.withComma) << row.text;
    EXPECT_EQ(ParseAmount(row.text, "."), row.withPoint) << row.text;
  }
}

// -0.0 compares equal to 0.0, so the first check passes for either sign of zero. The second one
// makes sure that no minus reaches the display.
TEST(ParseAmount, NegativeZeroReadsAsZero) {
  EXPECT_EQ(ParseAmount("-0,0", ","), 0.0L);
  EXPECT_EQ(FormatAmount(ParseAmount("-0,0", ","), kSumPattern, ","), " 0,00  ");
}

// a followed by b; written out because GCC 12 warns falsely on "x" + string.
std::string Cat(std::string a, std::string_view b) {
  // The parameter is a copy, so digits254 and digits255 below stay unchanged from one case to the
  // next.
  a.append(b);
  return a;
}

// The limit applies to the characters that are kept, with sign and separator among them. 255
// digits are read, but the same digits with a minus in front are 256 characters and give 0, not a
// shortened number.
TEST(ParseAmount, LengthLimitOf255Characters) {
  const std::string digits254 = Cat("1", std::string(253, '0'));  // 10^253
  const std::string digits255 = Cat("1", std::string(254, '0'));  // 10^254
  for (const std::string& sep : kSeparators) {
    EXPECT_EQ(ParseAmount(digits255, sep), 1e254L);
    // The minus takes one of the 255 places, so 254 digits are the most a negative amount can
    // have.
    EXPECT_EQ(ParseAmount(Cat("-", digits254), sep), -1e253L);
    EXPECT_EQ(ParseAmount(Cat(",", std::string(254, '9')), sep), 1.0L);  // 1 - 10^-254 rounds to 1
    // 256 characters: not read at all.
    EXPECT_EQ(ParseAmount(Cat(digits255, "0"), sep), 0);
    EXPECT_EQ(ParseAmount(Cat("-", digits255), sep), 0);
    // 254 digits, the separator and one decimal make 256, although the integer part alone would be
    // read.
    EXPECT_EQ(ParseAmount(Cat(digits254, ",5"), sep), 0);
    EXPECT_EQ(ParseAmount(std::string(10000, '7'), sep), 0);
    // Dropped characters do not count.
    EXPECT_EQ(ParseAmount(Cat(std::string(300, 'x'), "5"), sep), 5);
    // Tiny amounts stay finite and positive.
    const long double tiny = ParseAmount(Cat(Cat("0,", std::string(252, '0')), "1"), sep);
    // "0,", 252 zeros and the "1" fill exactly 255 characters. The "1" stands at decimal place
    // 253, so the value is 10^-253: below the upper bound, but not lost to zero.
    EXPECT_GT(tiny, 0);
    EXPECT_LT(tiny, 1e-250L);
  }
}

TEST(ParseAmount, BytesThatAreNotUtf8) {
  // The literal is split because a hex escape takes all hex digits that follow; unsplit, "\xfe12"
  // would be one escape.
  EXPECT_EQ(ParseAmount("\xff\xfe" "12,5\xc3", ","), 12.5L);
  // The length 3 keeps the zero byte inside the text; without it the string would end after "4".
  // The split keeps "\0" and "2" from joining into one octal escape.
  EXPECT_EQ(ParseAmount(std::string("4\0" "2", 3), ","), 42);
}

// ---------------------------------------------------------------- showing

struct FormatRow {
  long double value;
  std::string cents;  // kValuePatternCents
  std::string plain;  // kValuePattern
  std::string sum;    // kSumPattern
};

// The cents and sum patterns show at least two decimals, the plain one only those needed, and only
// the sum pattern writes a 0 before the separator: 0.5 gives ",50", ",5" and "0,50". Nine decimals
// are the most, so 0.0000000004 vanishes while 0.0000000006 rounds up to 0.000000001. Only the
// last three integer digits are set apart, as in "1234 567,891". The rows with LDBL_MAX need a
// long double of 80-bit or 128-bit range; a 64-bit one ends near 1.8E308.
const std::vector<FormatRow> kFormatRows = {
    {0, "_,00__", "___", "_0,00__"},
    {5, "_5,00__", "_5__", "_5,00__"},
    {0.5L, "_,50__", "_,5__", "_0,50__"},
    {0.1L + 0.2L, "_,30__", "_,3__", "_0,30__"},
    {-0.5L, "_-,50__", "_-,5__", "_-0,50__"},
    {-12.5L, "_-12,50__", "_-12,5__", "_-12,50__"},
    {-123.5L, "-_123,50__", "-_123,5__", "-_123,50__"},
    {356.06L, "_356,06__", "_356,06__", "_356,06__"},
    {111.4L, "_111,40__", "_111,4__", "_111,40__"},
    {1234.5L, "1_234,50__", "1_234,5__", "1_234,50__"},
    {-1234.567L, "-1_234,567__", "-1_234,567__", "-1_234,567__"},
    {1234.5678L, "1_234,567_8_", "1_234,567_8_", "1_234,567_8_"},
    {2858.48L, "2_858,48__", "2_858,48__", "2_858,48__"},
    {5029.48L, "5_029,48__", "5_029,48__", "5_029,48__"},
    {123456, "123_456,00__", "123_456__", "123_456,00__"},
    {1234567.891L, "1234_567,891__", "1234_567,891__", "1234_567,891__"},
    {12345678.9L, "12345_678,90__", "12345_678,9__", "12345_678,90__"},
    {0.1234567L, "_,123_456_7", "_,123_456_7", "_0,123_456_7"},
    // Carries, tiny values and the edge of 10^18.
    {-5, "_-5,00__", "_-5__", "_-5,00__"},
    {-1234, "-1_234,00__", "-1_234__", "-1_234,00__"},
    {0.000000001L, "_,000_000_001", "_,000_000_001", "_0,000_000_001"},
    {0.0000000004L, "_,00__", "___", "_0,00__"},
    {0.9999999996L, "_1,00__", "_1__", "_1,00__"},
    {999.9999999996L, "1_000,00__", "1_000__", "1_000,00__"},
    {1e-300L, "_,00__", "___", "_0,00__"},
    {999999999999999999.0L, "999999999999999_999,00__", "999999999999999_999__", "999999999999999_999,00__"},
    {-999999999999999999.0L, "-999999999999999_999,00__", "-999999999999999_999__", "-999999999999999_999,00__"},
    // A negative value that rounds to zero shows no minus sign.
    {-0.0L, "_,00__", "___", "_0,00__"},
    {-0.0000000004L, "_,00__", "___", "_0,00__"},
    {-1e-300L, "_,00__", "___", "_0,00__"},
    {-0.0000000006L, "_-,000_000_001", "_-,000_000_001", "_-0,000_000_001"},
    // 10^18 and more: exponent form, the same in every pattern.
    {1e18L, "1E18", "1E18", "1E18"},
    {1.5e18L, "1,5E18", "1,5E18", "1,5E18"},
    {-1.5e18L, "-1,5E18", "-1,5E18", "-1,5E18"},
    {123456789012345678901.0L, "1,23456789012346E20", "1,23456789012346E20", "1,23456789012346E20"},
    {999999999999999999999.0L, "1E21", "1E21", "1E21"},
    {2.5e300L, "2,5E300", "2,5E300", "2,5E300"},
    {LDBL_MAX, "1,18973149535723E4932", "1,18973149535723E4932", "1,18973149535723E4932"},
    {-LDBL_MAX, "-1,18973149535723E4932", "-1,18973149535723E4932", "-1,18973149535723E4932"},
    // Never "inf" or "nan".
    {std::numeric_limits<long double>::infinity(), "1,18973149535723E4932", "1,18973149535723E4932",
     "1,18973149535723E4932"},
    {-std::numeric_limits<long double>::infinity(), "-1,18973149535723E4932", "-1,18973149535723E4932",
     "-1,18973149535723E4932"},
    {std::numeric_limits<long double>::quiet_NaN(), "_,00__", "___", "_0,00__"},
};

// Shown also swaps the comma in the exponent rows, so "1,5E18" is expected as "1.5E18" with the
// point.
TEST(FormatAmount, TableWithBothSeparators) {
  for (const std::string& sep : kSeparators) {
    for (const FormatRow& row : kFormatRows) {
      EXPECT_EQ(FormatAmount(row.value, kValuePatternCents, sep), Shown(row.cents, sep))
          << "value " << row.value << " separator " << sep;
      EXPECT_EQ(FormatAmount(row.value, kValuePattern, sep), Shown(row.plain, sep))
          << "value " << row.value << " separator " << sep;
      EXPECT_EQ(FormatAmount(row.value, kSumPattern, sep), Shown(row.sum, sep))
          << "value " << row.value << " separator " << sep;
    }
  }
}

// From 10^10 on the display keeps 17 significant digits, rounded from the
// extended value, so that the binary noise of large amounts does not show;
// below 10^10 all nine decimals stay.
const std::vector<FormatRow> kSignificantRows = {
    {22165972725.7L, "22165972_725,70__", "22165972_725,7__", "22165972_725,70__"},
    {-22165972725.7L, "-22165972_725,70__", "-22165972_725,7__", "-22165972_725,70__"},
    {1010366280806.1L, "1010366280_806,10__", "1010366280_806,1__", "1010366280_806,10__"},
    {12345678901.123456789L, "12345678_901,123_457_", "12345678_901,123_457_", "12345678_901,123_457_"},
    {10000000000.0000004L, "10000000_000,00__", "10000000_000__", "10000000_000,00__"},
    {99999999999.9999996L, "100000000_000,00__", "100000000_000__", "100000000_000,00__"},
    {123456789012345678.0L, "123456789012345_680,00__", "123456789012345_680__", "123456789012345_680,00__"},
    {999999999999999950.0L, "999999999999999_950,00__", "999999999999999_950__", "999999999999999_950,00__"},
    {999999999999999994.0L, "999999999999999_990,00__", "999999999999999_990__", "999999999999999_990,00__"},
    // From ...995 on, 17 digits would make 10^18, which the pattern cannot show
    // and the exponent form would not read back: the integer digits stay.
    {999999999999999995.0L, "999999999999999_995,00__", "999999999999999_995__", "999999999999999_995,00__"},
    {999999999999999999.5L, "999999999999999_999,50__", "999999999999999_999,5__", "999999999999999_999,50__"},
    // Below 10^10: nine decimals, up to 19 digits in all, as before.
    {9999999999.5L, "9999999_999,50__", "9999999_999,5__", "9999999_999,50__"},
    {1234567890.123456789L, "1234567_890,123_456_789", "1234567_890,123_456_789", "1234567_890,123_456_789"},
    {9999999999.999999999L, "9999999_999,999_999_999", "9999999_999,999_999_999", "9999999_999,999_999_999"},
};

// The integer digits use up the 17 places first. 12345678901.123456789 has eleven of them, which
// leaves six decimals, rounded to ",123 457". 123456789012345678 has 18 digits, so its last one is
// rounded away and the text ends in 680. With ten integer digits, as in 9999999999.999999999, all
// nine decimals still show.
TEST(FormatAmount, LargeAmountsShowAtMostSeventeenSignificantDigits) {
  for (const std::string& sep : kSeparators) {
    for (const FormatRow& row : kSignificantRows) {
      EXPECT_EQ(FormatAmount(row.value, kValuePatternCents, sep), Shown(row.cents, sep))
          << "value " << row.value << " separator " << sep;
      EXPECT_EQ(FormatAmount(row.value, kValuePattern, sep), Shown(row.plain, sep))
          << "value " << row.value << " separator " << sep;
      EXPECT_EQ(FormatAmount(row.value, kSumPattern, sep), Shown(row.sum, sep))
          << "value " << row.value << " separator " << sep;
    }
  }
}

TEST(FormatAmount, TypedLargeAmountsShowAsTyped) {
  struct Row {
    // Goes through Shown only to get the separator under test; it holds no "_", so no spaces are
    // added.
    std::string typed;
    std::string sum;  // in the sum pattern
  };
  // The first three rows have at most 16 significant digits and lose nothing. The last has 18, so
  // its decimal is rounded into the integer part and 567,8 shows as 568,00.
  const std::vector<Row> rows = {
      {"22165972725,7", "22165972_725,70__"},
      {"1010366280806,1", "1010366280_806,10__"},
      {"98765432109876,54", "98765432109_876,54__"},
      {"12345678901234567,8", "12345678901234_568,00__"},
  };
  for (const std::string& sep : kSeparators) {
    for (const Row& row : rows) {
      const std::string typed = Shown(row.typed, sep);
      const std::string shown = FormatAmount(ParseAmount(typed, sep), kSumPattern, sep);
      EXPECT_EQ(shown, Shown(row.sum, sep)) << typed;
      // Formatting the text that was read back must change nothing. This needs ParseAmount to skip
      // the group space and the padding, and the rounding to 17 digits to be stable when applied
      // twice.
      EXPECT_EQ(FormatAmount(ParseAmount(shown, sep), kSumPattern, sep), shown) << "read back: " << shown;
    }
  }
}

// Neither 0.1 nor 0.2 is exact in binary. Whatever error their sum carries lies far below the
// ninth decimal, so the plain pattern must show ",3" without a tail of further digits.
TEST(FormatAmount, SumOfParsedAmountsRoundsToNineDecimals) {
  for (const std::string& sep : kSeparators) {
    const long double sum = ParseAmount("0,1", sep) + ParseAmount("0,2", sep);
    EXPECT_EQ(FormatAmount(sum, kValuePatternCents, sep), Shown("_,30__", sep));
    EXPECT_EQ(FormatAmount(sum, kValuePattern, sep), Shown("_,3__", sep));
    EXPECT_EQ(FormatAmount(sum, kSumPattern, sep), Shown("_0,30__", sep));
  }
}

TEST(FormatAmount, SumTextReadsBackAsTheValueItShows) {
  // The last values lie on both sides of the 17-digit rule: 123456789012345678 is rounded to 680
  // at its end, while 999999999999999999.5 and -999999999999999996 keep their integer digits, as
  // rounding them would reach 10^18.
  const std::vector<long double> values = {0,         2858.48L,      -123.5L,  0.1234567L, 1234567.891L,
                                           -0.5L,     12345678.9L,   1e17L + 0.5L, 99999.000000001L,
                                           -7.25L,    22165972725.7L, 123456789012345678.0L,
                                           999999999999999999.5L, -999999999999999996.0L};
  for (const std::string& sep : kSeparators) {
    for (long double v : values) {
      const std::string shown = FormatAmount(v, kSumPattern, sep);
      EXPECT_EQ(FormatAmount(ParseAmount(shown, sep), kSumPattern, sep), shown) << shown;
      // A wrong text could still be stable under the check above, so the value is compared as
      // well. The tolerance grows with the amount, about 3e-6 for 2858.48. EXPECT_NEAR works in
      // double, whose steps just below 10^18 are 128 wide, so for large amounts the text
      // comparison is the sharper one.
      EXPECT_NEAR(static_cast<double>(ParseAmount(shown, sep)), static_cast<double>(v), 1e-9 * (1 + std::fabs(v)))
          << shown;
    }
  }
}

// The "E" is dropped like any letter and the 18 joins the decimals, so "1,5E18" reads as "1,518".
// A text in exponent form must therefore not be used as input for a further calculation.
TEST(FormatAmount, ExponentFormDoesNotReadBackAsTheSameNumber) {
  const std::string shown = FormatAmount(1.5e18L, kSumPattern, ",");
  ASSERT_EQ(shown, "1,5E18");
  EXPECT_EQ(ParseAmount(shown, ","), 1.518L);
}

TEST(AmountText, KeepsCommasMinusAndDigits) {
  struct Row {
    std::string line;
    std::string expected;
  };
  // Kept characters are joined across gaps: the line number 1, the date 10.01. and the amount
  // 356,06 run together into "11001356,06". Points are dropped, so "1.234,56" becomes "1234,56",
  // whereas ParseAmount reads the untouched text as 0. A plus is lost, a minus stays.
  const std::vector<Row> rows = {
      {"1   10.01. \xc3\xa4(rztl. Beh.)  356,06", "11001356,06"},
      {"  356,06", "356,06"},
      {"12,50 3,00", "12,503,00"},
      {"1.234,56", "1234,56"},
      {"+5 EUR", "5"},
      {"-12,50", "-12,50"},
      {"", ""},
      {"abc\xff\xfe", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(AmountText(row.line), row.expected) << row.line;
}

// The ",00" may stand anywhere, not only at the end, so "1,005" counts as cents as well. "111,40"
// and ",0" do not contain it and get the plain pattern, as does an empty text.
TEST(ValuePatternFor, CentsOnlyWhenTheTextHasCommaZeroZero) {
  EXPECT_EQ(ValuePatternFor("100,00"), kValuePatternCents);
  EXPECT_EQ(ValuePatternFor("12,503,00"), kValuePatternCents);
  EXPECT_EQ(ValuePatternFor("1,005"), kValuePatternCents);
  EXPECT_EQ(ValuePatternFor("111,40"), kValuePattern);
  EXPECT_EQ(ValuePatternFor("100"), kValuePattern);
  EXPECT_EQ(ValuePatternFor(",0"), kValuePattern);
  EXPECT_EQ(ValuePatternFor(""), kValuePattern);
}

// The sum is held within -LDBL_MAX and LDBL_MAX, so adding can never hand an infinity on to the
// display or to a later sum.
TEST(AddAmounts, OverflowKeepsTheLargestFiniteValue) {
  EXPECT_EQ(AddAmounts(LDBL_MAX, LDBL_MAX), LDBL_MAX);
  EXPECT_EQ(AddAmounts(-LDBL_MAX, -LDBL_MAX), -LDBL_MAX);
  EXPECT_EQ(AddAmounts(LDBL_MAX, -LDBL_MAX), 0);
  // The added 1 is far below the last digit of LDBL_MAX and disappears in rounding, so the limit
  // itself is expected.
  EXPECT_EQ(AddAmounts(std::numeric_limits<long double>::infinity(), 1), LDBL_MAX);
  // Not-a-number counts as 0, in line with FormatAmount, which shows it as zero; the other amount
  // survives.
  EXPECT_EQ(AddAmounts(std::numeric_limits<long double>::quiet_NaN(), 1), 1);
  // An ordinary sum must equal plain long double addition exactly. Rounding to nine decimals
  // belongs to FormatAmount, and doing it here would alter this result.
  EXPECT_EQ(AddAmounts(2858.48L, 2171.0L), 2858.48L + 2171.0L);
}

}  // namespace
}  // namespace kladdo
