// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws a row of the list of hits as plain text with the hit on a yellow
// ground, as the editor marks hits.
#include <QStyledItemDelegate>

namespace kladdo {

class HitLineDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kladdo
