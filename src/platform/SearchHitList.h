// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hits of a search as the list shows them, one row each: the sheet, the
// version's date and time when it is one, the line number and the piece of
// the line. Everything from a sheet is shown as plain text; where the hit
// lies in the row's text is a role of its own, for the mark.
#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "search/SearchHit.h"

namespace kladdo {

class SearchHitList : public QAbstractListModel {
  Q_OBJECT
 public:
  // The hit's start and length in the row's text, in UTF-16 units.
  static constexpr int kHitStartRole = Qt::UserRole;
  static constexpr int kHitLengthRole = Qt::UserRole + 1;

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void Clear();
  void Append(const std::vector<SearchHit>& hits);
  const SearchHit& hit(int row) const { return rows_[static_cast<std::size_t>(row)].hit; }

 private:
  struct Row {
    SearchHit hit;
    QString text;
    int hitStart = 0;
    int hitLength = 0;
  };
  static Row MakeRow(const SearchHit& hit);

  std::vector<Row> rows_;
};

// "a, Zeile 12:" or "a, Fassung vom 14.12.2024  09:05:07, Zeile 3:".
QString HitPlaceText(const SearchHit& hit);

}  // namespace kladdo
