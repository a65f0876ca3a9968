// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SearchHitList.h"

#include "sheets/SheetStore.h"

namespace kladdo {

namespace {
// Turns search hits into finished display rows and serves them to the view. The text and the place
// of the mark are worked out once, in Append, so data only hands them out. Hits stay in the order
// they were added, and row n is also the index for hit(n). Excerpt positions come in as UTF-8
// bytes, and each piece is decoded on its own, so they must not fall inside a character.
QString Utf8(const std::string& bytes, std::size_t from, std::size_t count) {
  return QString::fromUtf8(bytes.data() + from, static_cast<qsizetype>(count));
}
}  // namespace

QString HitPlaceText(const SearchHit& hit) {
  QString place = QString::fromStdString(SheetStore::Letter(hit.sheet));
  // The date as "Frühere Fassungen …" lists it.
  if (hit.inVersion())
    place += QStringLiteral(", Fassung vom ") + hit.versionTime.toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss"));
  return place + QStringLiteral(", Zeile %1:").arg(hit.line);
}

SearchHitList::Row SearchHitList::MakeRow(const SearchHit& hit) {
  Row row;
  row.hit = hit;
  const std::string& e = hit.excerpt;
  const std::size_t hitEnd = hit.excerptHit + hit.excerptHitLength;
  row.text = HitPlaceText(hit) + QStringLiteral("  ");
  if (hit.cutBefore) row.text += QStringLiteral("…");
  row.text += Utf8(e, 0, hit.excerptHit);
  // Measured on the decoded text, as bytes and UTF-16 units differ: for "a, Zeile 12:", two spaces
  // and the excerpt "für Öl", the hit "Öl" at byte 5 with 3 bytes gets start 18 and length 2.
  row.hitStart = static_cast<int>(row.text.size());
  row.text += Utf8(e, hit.excerptHit, hit.excerptHitLength);
  row.hitLength = static_cast<int>(row.text.size()) - row.hitStart;
  // The hit must end within the excerpt, as this count is unsigned.
  row.text += Utf8(e, hitEnd, e.size() - hitEnd);
  if (hit.cutAfter) row.text += QStringLiteral("…");
  return row;
}

int SearchHitList::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SearchHitList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return row.text;
    case kHitStartRole:
      return row.hitStart;
    case kHitLengthRole:
      return row.hitLength;
    default:
      return {};
  }
}

void SearchHitList::Clear() {
  // The reset also makes the view drop its current row, which is why the window picks the first
  // hit anew for the next search.
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void SearchHitList::Append(const std::vector<SearchHit>& hits) {
  // With no hits the range announced below would end before it begins.
  if (hits.empty()) return;
  const int first = rowCount();
  // Both ends are inclusive: three hits after five rows are announced as 5 to 7, before any is
  // added.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(hits.size()) - 1);
  for (const SearchHit& hit : hits) rows_.push_back(MakeRow(hit));
  endInsertRows();
}

}  // namespace kladdo
