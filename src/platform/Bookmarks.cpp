// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Bookmarks.h"

#include <Qsci/qsciscintillabase.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/EditorMarkers.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;

namespace {

// Each mark is a picture of its digit as wide as the mark column and as high
// as a line: Scintilla's own character marks come out as slivers of a few
// pixels in the Qt port.
QImage MarkImage(int digit, int lineHeight, const QFont& textFont) {
  const int width = editor::kMarkWidth;
  const int height = std::max(lineHeight, 1);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(0xb8, 0x9b, 0x2a));
  painter.setBrush(QColor(0xff, 0xf0, 0x80));  // light yellow
  painter.drawRoundedRect(QRectF(2.5, 0.5, width - 5, height - 1), 3, 3);
  QFont font = textFont;
  font.setBold(true);
  // Leaves two pixels above and below the digit: a line of 20 gives 16. Below a height of 10 the
  // floor of 6 takes over.
  font.setPixelSize(std::max(height - 4, 6));
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QString::number(digit));
  return image;
}

}  // namespace

Bookmarks::Bookmarks(QsciScintillaBase& editor) : editor_(editor) {
  // -1 means "not set". This must come before ApplyStyle(), which would take the zeros of the
  // member's initialiser for bookmarks and draw all ten.
  handle_.fill(-1);
  for (int n = 0; n < editor::kBookmarkCount; ++n) {
    // Without a visible margin Scintilla would colour the whole line.
    Sci(editor_, S::SCI_MARKERSETALPHA, editor::kFirstBookmarkMarker + n, S::SC_ALPHA_TRANSPARENT);
  }
  ApplyStyle();
}

void Bookmarks::ApplyStyle() {
  // Forgets the pictures of unset bookmarks too, so that Toggle draws them at the new size when
  // they are next set.
  drawn_.reset();
  for (int n = 0; n < editor::kBookmarkCount; ++n)
    if (handle_[n] >= 0) Draw(n);
}

void Bookmarks::Draw(int n) {
  drawn_.set(static_cast<std::size_t>(n));
  const QImage image = MarkImage(n, static_cast<int>(Sci(editor_, S::SCI_TEXTHEIGHT, 0)), editor_.font());
  // Scintilla applies the width and height set last to the next picture defined, so both go first.
  Sci(editor_, S::SCI_RGBAIMAGESETWIDTH, static_cast<unsigned long>(image.width()));
  Sci(editor_, S::SCI_RGBAIMAGESETHEIGHT, static_cast<unsigned long>(image.height()));
  // QScintilla takes the picture as a QImage, not as raw RGBA bytes.
  editor_.SendScintilla(S::SCI_MARKERDEFINERGBAIMAGE, static_cast<unsigned long>(editor::kFirstBookmarkMarker + n),
                        image);
}

int Bookmarks::Line(int n) const {
  if (n < 0 || n >= editor::kBookmarkCount || handle_[n] < 0) return -1;
  // Scintilla keeps the handle with its line as text moves, so the line is asked for each time and
  // not stored. It answers -1 when the handle's marker is gone.
  return static_cast<int>(Sci(editor_, S::SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(handle_[n])));
}

void Bookmarks::Toggle(int n) {
  if (n < 0 || n >= editor::kBookmarkCount) return;
  const long caret = Sci(editor_, S::SCI_GETCURRENTPOS);
  const int line = static_cast<int>(Sci(editor_, S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
  // Read before the marker is deleted, as the handle no longer leads to a line afterwards.
  const int old = Line(n);
  if (handle_[n] >= 0) Sci(editor_, S::SCI_MARKERDELETEHANDLE, static_cast<unsigned long>(handle_[n]));
  handle_[n] = -1;
  // On the same line the deletion was all that was wanted. Otherwise the bookmark moves here; an
  // unset one has -1, which equals no line.
  if (old == line) return;
  if (!drawn_.test(static_cast<std::size_t>(n))) Draw(n);
  handle_[n] = static_cast<int>(
      Sci(editor_, S::SCI_MARKERADD, static_cast<unsigned long>(line), editor::kFirstBookmarkMarker + n));
  column_[n] = static_cast<int>(Sci(editor_, S::SCI_GETCOLUMN, static_cast<unsigned long>(caret)));
}

void Bookmarks::GoTo(int n) {
  const int line = Line(n);
  if (line < 0) return;
  // On a line that has become shorter than the remembered column, Scintilla gives the line's end.
  const long pos = Sci(editor_, S::SCI_FINDCOLUMN, static_cast<unsigned long>(line), column_[n]);
  Sci(editor_, S::SCI_GOTOPOS, static_cast<unsigned long>(pos));
}

// Leaves drawn_ as it is: the pictures stay defined in the editor, and a bookmark set later can
// use them again.
void Bookmarks::Clear() {
  for (int n = 0; n < editor::kBookmarkCount; ++n) {
    Sci(editor_, S::SCI_MARKERDELETEALL, static_cast<unsigned long>(editor::kFirstBookmarkMarker + n));
    handle_[n] = -1;
  }
}

}  // namespace kladdo
