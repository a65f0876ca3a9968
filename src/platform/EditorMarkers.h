// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Margin, marker and indicator numbers of the editor, in one place, so that
// the editor's features never fight over a number.
#include <Qsci/qsciscintillabase.h>

namespace kladdo::editor {

// The gutter, left to right. The separator is two one-pixel margins (grey,
// then white), so that Scintilla draws it without help.
inline constexpr int kMarkMargin = 0;
inline constexpr int kLineNumberMargin = 1;
inline constexpr int kChangeMargin = 2;
inline constexpr int kSeparatorDarkMargin = 3;
inline constexpr int kSeparatorLightMargin = 4;
inline constexpr int kFoldMargin = 5;
inline constexpr int kMarginCount = 6;

inline constexpr int kMarkWidth = 24;
inline constexpr int kLineNumberWidth = 21;  // two digits
inline constexpr int kChangeWidth = 4;
inline constexpr int kSeparatorDarkWidth = 1;
inline constexpr int kSeparatorLightWidth = 1;
inline constexpr int kFoldWidth = 10;
inline constexpr int kGutterWidth =
    kMarkWidth + kLineNumberWidth + kChangeWidth + kSeparatorDarkWidth + kSeparatorLightWidth + kFoldWidth;

// Markers: bookmarks 0 to 9 use the markers of the same number.
inline constexpr int kFirstBookmarkMarker = 0;
inline constexpr int kBookmarkCount = 10;
inline constexpr int kChangedMarker = 10;
inline constexpr int kSavedMarker = 11;

inline constexpr int kBookmarkMask = ((1 << kBookmarkCount) - 1) << kFirstBookmarkMarker;
inline constexpr int kChangeMask = (1 << kChangedMarker) | (1 << kSavedMarker);

// Indicators (the container range starts at 8).
inline constexpr int kHighlightAllIndicator = QsciScintillaBase::INDIC_CONTAINER;
inline constexpr int kWordHighlightIndicator = QsciScintillaBase::INDIC_CONTAINER + 1;

// One call style for all features: Scintilla's messages take two integers.
inline long Sci(const QsciScintillaBase& editor, unsigned int message, unsigned long wParam = 0, long lParam = 0) {
  return editor.SendScintilla(message, wParam, lParam);
}

}  // namespace kladdo::editor
