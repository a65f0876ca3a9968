// SPDX-License-Identifier: GPL-3.0-or-later
// Line splitting of file text and editor text, and the joins back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "sheets/LineFile.h"

namespace {

// Every line end (CR LF, lone CR, lone LF) as one LF.
std::string LineEndsAsLf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool EndsInLineEnd(std::string_view text) {
  return !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const kladdo::Lines lines = kladdo::SplitLines(text);
  FUZZ_CHECK(lines == fuzz::SplitAtLineEnds(text));
  std::string bytes;
  for (const auto& l : lines) {
    FUZZ_CHECK(!fuzz::HasLineEnd(l));
    bytes += l;
  }
  // Splitting drops the line ends and nothing else.
  std::string withoutEnds;
  for (char c : text) {
    if (c != '\r' && c != '\n') withoutEnds += c;
  }
  FUZZ_CHECK(bytes == withoutEnds);

  // Writing ends every line with CR LF; reading that back gives the lines.
  const std::string file = kladdo::JoinLines(lines);
  FUZZ_CHECK(file == fuzz::JoinWithCrLf(lines));
  FUZZ_CHECK(kladdo::SplitLines(file) == lines);
  FUZZ_CHECK(kladdo::JoinLines(kladdo::SplitLines(file)) == file);

  // The editor sees one more, empty line after a final line end.
  const kladdo::Lines editorLines = kladdo::SplitEditorLines(text);
  kladdo::Lines expectedEditor = lines;
  if (EndsInLineEnd(text)) expectedEditor.emplace_back();
  FUZZ_CHECK(editorLines == expectedEditor);
  const std::string editorText = kladdo::JoinEditorLines(editorLines);
  FUZZ_CHECK(editorText == LineEndsAsLf(text));
  // A lone empty line joins to the empty text, which has no lines.
  if (!(editorLines.size() == 1 && editorLines[0].empty())) {
    FUZZ_CHECK(kladdo::SplitEditorLines(editorText) == editorLines);
  }

  // File text to editor text in one pass equals the two steps.
  const std::string converted = kladdo::FileTextToEditorText(text);
  FUZZ_CHECK(converted == kladdo::JoinEditorLines(lines));
  std::string expectedConverted = LineEndsAsLf(text);
  if (!expectedConverted.empty() && expectedConverted.back() == '\n') expectedConverted.pop_back();
  FUZZ_CHECK(converted == expectedConverted);
  // Saving what the editor shows and loading it again changes nothing more.
  FUZZ_CHECK(kladdo::FileTextToEditorText(kladdo::JoinLines(kladdo::SplitEditorLines(converted))) ==
             converted);
  return 0;
}
