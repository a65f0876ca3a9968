// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The adding calculator's arithmetic: reading amounts out of note text,
// showing them in the calculator's fields, and one press of "+" or "-".
// Pure functions on bytes; nothing here depends on the C locale.
#include <cstddef>
#include <string>
#include <string_view>

namespace kladdo {

// Display patterns. Before the "." stand the integer placeholders, after it
// the decimal placeholders; "#" writes a digit when there is one, "0" always
// writes one, spaces are written as they stand.
inline constexpr std::string_view kValuePatternCents = "### ###.00# ### ###";
inline constexpr std::string_view kValuePattern = "### ###.### ### ###";
inline constexpr std::string_view kSumPattern = "### ##0.00# ### ###";

// Reads an amount such as "1 234,56" or "12.50"; `separator` is the user's
// decimal separator ("," or "."). Every point or comma counts as a decimal
// separator, so "1.234,56" is not an amount. Anything that cannot be read
// gives 0; the result is always finite.
long double ParseAmount(std::string_view text, std::string_view separator);

// The display text of `value` in `pattern` (one of the constants above),
// e.g. 2858.48 in kSumPattern gives "2 858,48  ". Magnitudes of 10^18 and
// more are written as "1,5E18" (15 significant digits); from 10^10 on the
// pattern shows at most 17 significant digits. A value that rounds
// to zero at nine decimals shows no minus sign. Infinities show as the
// largest finite value, NaN as 0, so "inf" and "nan" never appear.
std::string FormatAmount(long double value, std::string_view pattern, std::string_view separator);

// The amount text of the line from the caret on: only ",", "-" and the
// digits, in their order. "1   10.01. ä  356,06" gives "11001356,06".
std::string AmountText(std::string_view lineFromCaret);

// The value field shows cents when the amount text has ",00" anywhere.
std::string_view ValuePatternFor(std::string_view amountText);

// a + b; a sum beyond the range of long double keeps the largest finite
// value of its sign instead of becoming infinite.
long double AddAmounts(long double a, long double b);

// One press of "+" or "-" in the calculator panel.
struct AddPressInput {
  std::string_view line;      // the caret's line, without its line end
  std::size_t caretByte = 0;  // BYTE offset of the caret in `line` (not the display column)
  bool minus = false;         // true for "-"
  std::string_view sumText;   // the sum field's text as it stands (may be typed by hand)
  std::string_view separator; // the user's decimal separator
};

struct AddPressResult {
  std::string valueText;  // new text of the value field
  std::string sumText;    // new text of the sum field
  long double value = 0;  // the signed value that was added
  long double sum = 0;    // the new running sum
  bool sumClamped = false;  // the sum went beyond long double and was held at its limit
};

// Reads the amount from `caretByte` to the end of the line (nothing when the
// caret stands past the end), negates it for "-", and adds it to the sum read
// back from `sumText` (0 when unreadable).
AddPressResult PressAdd(const AddPressInput& input);

// After a press the caret moves to the next line; with `lineCount` lines and
// the caret on 1-based `caretLine`, true when an empty line must be appended
// first (the caret stood on the last line or the one before it).
bool AppendsLineOnMove(int caretLine, int lineCount);

// Maps an editor display column (counted from 1; tabs reach to the next
// multiple of `tabWidth`, a UTF-8 character is one column, a byte that is not
// part of valid UTF-8 is one column) to the byte offset in `line`. A column
// inside a tab's span maps behind the tab; a column past the end gives
// line.size().
std::size_t ByteOffsetForDisplayColumn(std::string_view line, int displayColumn, int tabWidth);

}  // namespace kladdo
