// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HitLineDelegate.h"

#include <QApplication>
#include <QPainter>

#include "platform/SearchHitList.h"

namespace kladdo {

namespace {
// The editor's search mark.
const QColor kMarkColour(255, 255, 0);
}  // namespace

void HitLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const QString text = opt.text;
  // The ground, the selection and the focus as the style draws them; the
  // text is drawn here, as plain text in three parts.
  opt.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const int start = std::clamp(index.data(SearchHitList::kHitStartRole).toInt(), 0, static_cast<int>(text.size()));
  const int length =
      std::clamp(index.data(SearchHitList::kHitLengthRole).toInt(), 0, static_cast<int>(text.size()) - start);
  const QFontMetrics metrics(opt.font);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect lineArea = area.adjusted(margin, 0, -margin, 0);
  const int baseline = lineArea.top() + (lineArea.height() - metrics.height()) / 2 + metrics.ascent();
  const bool selected = opt.state & QStyle::State_Selected;
  const QColor textColour = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

  painter->save();
  painter->setClipRect(lineArea);
  painter->setFont(opt.font);
  int x = lineArea.left();
  const QString before = text.left(start), hit = text.mid(start, length), after = text.mid(start + length);
  painter->setPen(textColour);
  painter->drawText(x, baseline, before);
  x += metrics.horizontalAdvance(before);
  const int hitWidth = metrics.horizontalAdvance(hit);
  painter->fillRect(QRect(x, lineArea.top(), hitWidth, lineArea.height()), kMarkColour);
  // Dark on the yellow mark, also in a selected row.
  painter->setPen(QColor(Qt::black));
  painter->drawText(x, baseline, hit);
  x += hitWidth;
  painter->setPen(textColour);
  painter->drawText(x, baseline, after);
  painter->restore();
}

}  // namespace kladdo
