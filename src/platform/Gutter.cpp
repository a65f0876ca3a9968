// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Gutter.h"

#include <Qsci/qsciscintillabase.h>

#include <QPalette>
#include <algorithm>
#include <array>
#include <string>

#include "platform/EditWatcher.h"
#include "platform/EditorMarkers.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;

namespace {

// Scintilla keeps red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
unsigned long Bgr(const QColor& c) { return static_cast<unsigned long>(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// 99 lines give 2 and 100 give 3; 0 still counts as one digit.
int Digits(long lines) {
  int digits = 1;
  for (; lines >= 10; lines /= 10) ++digits;
  return digits;
}

}  // namespace

// The editor becomes the QObject parent and deletes the gutter with itself. Construction ends with
// the gutter hidden; SetVisible(true) brings it up.
Gutter::Gutter(QsciScintillaBase& editor, EditWatcher& watcher) : QObject(&editor), editor_(editor) {
  using namespace editor;
  // Comes first because the calls below address margins up to number 5, and Scintilla has to have
  // them by then.
  Sci(editor_, S::SCI_SETMARGINS, kMarginCount);
  Sci(editor_, S::SCI_SETMARGINTYPEN, kMarkMargin, S::SC_MARGIN_COLOUR);
  // Masks decide which markers a margin draws. Bookmarks appear only here and the change markers
  // only in their own strip. A marker that no margin's mask contains would colour the background
  // of its line instead.
  Sci(editor_, S::SCI_SETMARGINMASKN, kMarkMargin, kBookmarkMask);
  Sci(editor_, S::SCI_SETMARGINTYPEN, kLineNumberMargin, S::SC_MARGIN_NUMBER);
  Sci(editor_, S::SCI_SETMARGINMASKN, kLineNumberMargin, 0);
  Sci(editor_, S::SCI_SETMARGINTYPEN, kChangeMargin, S::SC_MARGIN_COLOUR);
  Sci(editor_, S::SCI_SETMARGINMASKN, kChangeMargin, kChangeMask);
  Sci(editor_, S::SCI_SETMARGINTYPEN, kSeparatorDarkMargin, S::SC_MARGIN_COLOUR);
  Sci(editor_, S::SCI_SETMARGINMASKN, kSeparatorDarkMargin, 0);
  Sci(editor_, S::SCI_SETMARGINTYPEN, kSeparatorLightMargin, S::SC_MARGIN_COLOUR);
  Sci(editor_, S::SCI_SETMARGINMASKN, kSeparatorLightMargin, 0);
  Sci(editor_, S::SCI_SETMARGINTYPEN, kFoldMargin, S::SC_MARGIN_SYMBOL);
  Sci(editor_, S::SCI_SETMARGINMASKN, kFoldMargin, static_cast<long>(S::SC_MASK_FOLDERS));
  // Without this the margin ignores the mouse, and the automatic folding set next would get no
  // clicks.
  Sci(editor_, S::SCI_SETMARGINSENSITIVEN, kFoldMargin, 1);
  Sci(editor_, S::SCI_SETAUTOMATICFOLD,
      S::SC_AUTOMATICFOLD_SHOW | S::SC_AUTOMATICFOLD_CLICK | S::SC_AUTOMATICFOLD_CHANGE);
  const std::array<std::pair<int, int>, 7> folders{{
      {S::SC_MARKNUM_FOLDEROPEN, S::SC_MARK_BOXMINUS},
      {S::SC_MARKNUM_FOLDER, S::SC_MARK_BOXPLUS},
      {S::SC_MARKNUM_FOLDERSUB, S::SC_MARK_VLINE},
      {S::SC_MARKNUM_FOLDERTAIL, S::SC_MARK_LCORNER},
      {S::SC_MARKNUM_FOLDEREND, S::SC_MARK_BOXPLUSCONNECTED},
      {S::SC_MARKNUM_FOLDEROPENMID, S::SC_MARK_BOXMINUSCONNECTED},
      {S::SC_MARKNUM_FOLDERMIDTAIL, S::SC_MARK_TCORNER},
  }};
  for (const auto& [marker, symbol] : folders) {
    Sci(editor_, S::SCI_MARKERDEFINE, static_cast<unsigned long>(marker), symbol);
    Sci(editor_, S::SCI_MARKERSETFORE, static_cast<unsigned long>(marker), 0xFFFFFF);
    Sci(editor_, S::SCI_MARKERSETBACK, static_cast<unsigned long>(marker), 0x808080);
  }
  // ApplyStyle must have set the line number style before widths are measured, and SetVisible then
  // puts the widths in place.
  connect(&watcher, &EditWatcher::linesEdited, this, &Gutter::OnLinesEdited);
  ApplyStyle();
  SetVisible(false);
}

void Gutter::OnLinesEdited() {
  // Only a new number of digits changes the width.
  if (visible_ && std::max(2, Digits(Sci(editor_, S::SCI_GETLINECOUNT))) != digits_) ApplyWidths();
}

// Reads the palette and the default text style at the moment of the call, so a later change of
// either shows in the gutter only after another call.
void Gutter::ApplyStyle() {
  using namespace editor;
  const QPalette palette = editor_.palette();
  const unsigned long face = Bgr(palette.color(QPalette::Button));
  // The line numbers take the text's font, on the colour of button faces.
  char font[256] = {};
  Sci(editor_, S::SCI_STYLEGETFONT, S::STYLE_DEFAULT, reinterpret_cast<long>(font));
  Sci(editor_, S::SCI_STYLESETFONT, S::STYLE_LINENUMBER, reinterpret_cast<long>(font));
  // The fractional size is in hundredths of a point, so a size such as 10.5 is carried over
  // unrounded.
  Sci(editor_, S::SCI_STYLESETSIZEFRACTIONAL, S::STYLE_LINENUMBER,
      Sci(editor_, S::SCI_STYLEGETSIZEFRACTIONAL, S::STYLE_DEFAULT));
  Sci(editor_, S::SCI_STYLESETBACK, S::STYLE_LINENUMBER, static_cast<long>(face));
  Sci(editor_, S::SCI_STYLESETFORE, S::STYLE_LINENUMBER, static_cast<long>(Bgr(palette.color(QPalette::ButtonText))));
  Sci(editor_, S::SCI_SETMARGINBACKN, kMarkMargin, static_cast<long>(face));
  Sci(editor_, S::SCI_SETMARGINBACKN, kChangeMargin, static_cast<long>(face));
  Sci(editor_, S::SCI_SETMARGINBACKN, kSeparatorDarkMargin, 0x808080);
  Sci(editor_, S::SCI_SETMARGINBACKN, kSeparatorLightMargin, 0xFFFFFF);
  Sci(editor_, S::SCI_SETFOLDMARGINCOLOUR, 1, static_cast<long>(face));
  Sci(editor_, S::SCI_SETFOLDMARGINHICOLOUR, 1, static_cast<long>(face));
  // Another font can have wider digits. A hidden gutter needs nothing here, as SetVisible works
  // the widths out anyway.
  if (visible_) ApplyWidths();
}

void Gutter::SetVisible(bool visible) {
  visible_ = visible;
  ApplyWidths();
}

int Gutter::LineNumberWidth() const {
  // The fixed width already has room for two digits. Beyond that each digit adds its measured
  // width: four digits of 7 pixels give 21 + 2 * 7 = 35.
  if (digits_ <= 2) return editor::kLineNumberWidth;
  const long digit = Sci(editor_, S::SCI_TEXTWIDTH, S::STYLE_LINENUMBER, reinterpret_cast<long>("9"));
  return editor::kLineNumberWidth + static_cast<int>(digit) * (digits_ - 2);
}

void Gutter::ApplyWidths() {
  using namespace editor;
  // Has to be set before the table below, because LineNumberWidth reads it. The minimum of 2 means
  // that going from 9 to 10 lines changes nothing, while going from 99 to 100 widens the margin.
  digits_ = std::max(2, Digits(Sci(editor_, S::SCI_GETLINECOUNT)));
  const std::array<std::pair<int, int>, kMarginCount> widths{{
      {kMarkMargin, kMarkWidth},
      {kLineNumberMargin, LineNumberWidth()},
      {kChangeMargin, kChangeWidth},
      {kSeparatorDarkMargin, kSeparatorDarkWidth},
      {kSeparatorLightMargin, kSeparatorLightWidth},
      {kFoldMargin, kFoldWidth},
  }};
  // Hiding sets the widths to 0 and leaves types, masks and colours alone, so showing the gutter
  // again needs only the widths.
  for (const auto& [margin, width] : widths)
    Sci(editor_, S::SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), visible_ ? width : 0);
}

// Adds up what Scintilla holds now: 0 while hidden, 61 while visible with up to 99 lines.
int Gutter::Width() const {
  int width = 0;
  for (int m = 0; m < editor::kMarginCount; ++m)
    width += static_cast<int>(Sci(editor_, S::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(m)));
  return width;
}

}  // namespace kladdo
