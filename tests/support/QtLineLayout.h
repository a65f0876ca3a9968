// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own layout of one line of text as the editor draws it: a paragraph
// from left to right, in which a Hebrew or Arabic word reads from the right.
// The tests of the editor's placing and drawing hold it against this.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <utility>

namespace kladdo::testing {

struct QtLineLayout {
  std::unique_ptr<QTextLayout> layout;
  QTextLine line;

  QtLineLayout(const QString& text, const QFont& font, QPaintDevice* device)
      : layout(std::make_unique<QTextLayout>(text, font, device)) {
    QTextOption leftToRight;
    leftToRight.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(leftToRight);
    layout->beginLayout();
    line = layout->createLine();
    layout->endLayout();
  }

  // The columns from left to right (first and last, inclusive) a selection
  // of the UTF-16 units from `from` to `to` covers as Qt draws it, measured
  // along the picture's second row; {-1, -1} where it covers none.
  std::pair<int, int> SelectedColumns(int from, int to) const {
    const QColor selected(0, 0, 255);
    QImage image(static_cast<int>(line.naturalTextWidth()) + 4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QTextLayout::FormatRange range;
    range.start = from;
    range.length = to - from;
    range.format.setBackground(selected);
    layout->draw(&painter, QPointF(0, 0), {range});
    painter.end();
    std::pair<int, int> columns{-1, -1};
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, 1) == selected.rgb()) {
        if (columns.first < 0) columns.first = x;
        columns.second = x;
      }
    return columns;
  }
};

}  // namespace kladdo::testing
