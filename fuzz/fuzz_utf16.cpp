// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-16 units of the editor's bytes, as the accessibility bridge counts
// them: the count of the whole, the decoded text, and the count up to every
// byte (with the bytes after it in view) agree with each other.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "platform/Utf16Units.h"

using namespace kladdo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const utf16::Count whole = utf16::CountUnits(bytes, size, nullptr, 0);
  FUZZ_CHECK(whole.boundary == static_cast<long>(size));
  const QString text = utf16::Decode(bytes, size);
  FUZZ_CHECK(text.size() == whole.units);
  // Surrogates come in pairs only.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate()) {
      FUZZ_CHECK(i + 1 < text.size() && text[i + 1].isLowSurrogate());
      ++i;
    } else {
      FUZZ_CHECK(!text[i].isLowSurrogate());
    }
  }
  long before = 0;
  for (std::size_t k = 0; k <= size; ++k) {
    const std::size_t ahead = std::min<std::size_t>(3, size - k);
    const utf16::Count part = utf16::CountUnits(bytes, k, bytes + k, ahead);
    FUZZ_CHECK(part.units >= before && part.units <= whole.units);
    FUZZ_CHECK(part.boundary <= static_cast<long>(k));
    // A character that reaches over the position is told.
    FUZZ_CHECK(part.boundary == static_cast<long>(k) || part.loose);
    // The characters before the position read as the start of the whole.
    FUZZ_CHECK(utf16::Decode(bytes, static_cast<std::size_t>(part.boundary)) == text.left(part.units));
    before = part.units;
  }
  FUZZ_CHECK(before == whole.units);
  return 0;
}
