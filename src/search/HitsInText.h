// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hits of a search in one text, with the line each lies in. Lines end
// as they do everywhere in Kladdo: CR LF, a lone CR or LF; numbers and
// positions count as the editor does once the text is shown.
#include <functional>
#include <string_view>

#include "search/SearchHit.h"
#include "search/SearchJob.h"

namespace kladdo {

enum class TextForm {
  Editor,  // as the editor holds it: LF only
  File,    // as a file holds it
};

// Hands every hit of `find` in `text` to `found`, in order, each a copy of
// `place` (which sheet or version) with its line, position and excerpt
// filled in. A large text is searched in pieces; between them `stopped` is
// asked. Returns false when `found` or `stopped` ended the search.
bool FindHitsInText(std::string_view text, TextForm form, const SearchJob::Finder& find, bool textSpansLines,
                    const SearchHit& place, const std::function<bool(SearchHit&&)>& found,
                    const std::function<bool()>& stopped);

// Whether a search text holds a line end: then it is looked for in the
// text as the editor would hold it, and in one piece.
bool SpansLines(std::string_view searchText);

}  // namespace kladdo
