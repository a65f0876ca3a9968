/*
 * Tries each family at the wanted size and otherwise shrinks the first one pixel by pixel, ending
 * at 1 even if the text is still too big.
 */
#include "platform/FittingFont.h"

#include <QFontMetrics>

namespace kladdo {

namespace {

QFont Sized(const QString& family, int pixelSize) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  return font;
}

bool Fits(const QFont& font, const QString& text, QSize box) {
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height();
}

}  // namespace

QFont FittingFont(const QStringList& families, int pixelSize, const QString& text, QSize box) {
  for (const QString& family : families) {
    const QFont font = Sized(family, pixelSize);
    if (Fits(font, text, box)) return font;
  }
  // An empty list leaves the choice of family to Qt.
  const QString first = families.isEmpty() ? QString() : families.front();
  int size = pixelSize;
  while (size > 1 && !Fits(Sized(first, size), text, box)) --size;
  return Sized(first, size);
}

}  // namespace kladdo
