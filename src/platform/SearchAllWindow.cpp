// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SearchAllWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QVBoxLayout>

#include "platform/HitLineDelegate.h"
#include "platform/SearchHitList.h"
#include "search/AllSheetsSearch.h"

namespace kladdo {

namespace {
// Shows a running search and passes on what the user does in the window. Typing and the check box
// both end in searchChanged; whoever runs the search answers with ShowRunning, then AddHits for
// each batch, then ShowOutcome, or with ShowNothing when there is no text. The hits live in the
// SearchHitList, and the count in the status line is read from it, not kept apart. Return and a
// double click meet in ChooseRow, which emits hitChosen. Numbers are grouped the German way
// whatever the system's locale, so 1234 reads "1.234".
QString Number(std::size_t n) {
  return QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qulonglong>(n));
}
}  // namespace

SearchAllWindow::SearchAllWindow(QWidget* parent)
    : QDialog(parent),
      field_(new QLineEdit(this)),
      versions_(new QCheckBox(QStringLiteral("auch &frühere Fassungen"), this)),
      list_(new QListView(this)),
      status_(new QLabel(this)),
      hits_(new SearchHitList(this)) {
  setObjectName(QStringLiteral("searchAllWindow"));
  setWindowTitle(QStringLiteral("In allen Blättern suchen"));
  setModal(false);

  auto* label = new QLabel(QStringLiteral("&Suchen nach"), this);
  // Makes the label's & work: Alt+S puts the keyboard in the field.
  label->setBuddy(field_);
  field_->setObjectName(QStringLiteral("searchAllText"));
  versions_->setObjectName(QStringLiteral("searchAllVersions"));
  list_->setObjectName(QStringLiteral("searchAllHits"));
  list_->setAccessibleName(QStringLiteral("Fundstellen"));
  list_->setModel(hits_);
  // The view does not take ownership of a delegate; having the list as its parent is what frees
  // it.
  list_->setItemDelegate(new HitLineDelegate(list_));
  // The view may take one row's size for all, which spares measuring each of many hits; rows must
  // therefore keep the same height.
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  status_->setObjectName(QStringLiteral("searchAllStatus"));
  status_->setTextFormat(Qt::PlainText);

  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addWidget(field_, 1);
  top->addWidget(versions_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addWidget(status_);
  setTabOrder(field_, versions_);
  setTabOrder(versions_, list_);
  resize(680, 420);

  connect(field_, &QLineEdit::textChanged, this, &SearchAllWindow::searchChanged);
  connect(versions_, &QCheckBox::toggled, this, &SearchAllWindow::searchChanged);
  connect(field_, &QLineEdit::returnPressed, this, &SearchAllWindow::ChooseFromField);
  // Return and a double click.
  connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { ChooseRow(index.row()); });
}

std::string SearchAllWindow::text() const { return field_->text().toStdString(); }

bool SearchAllWindow::withVersions() const { return versions_->isChecked(); }

// Also serves a window that is already open but covered, which show alone would not bring forward.
// The old text is selected, so typing replaces it and Return keeps it.
void SearchAllWindow::OpenWithFocus() {
  show();
  raise();
  activateWindow();
  field_->setFocus();
  field_->selectAll();
}

void SearchAllWindow::ShowNothing() {
  hits_->Clear();
  status_->clear();
}

void SearchAllWindow::ShowRunning() {
  hits_->Clear();
  status_->setText(QStringLiteral("Suche läuft …"));
}

void SearchAllWindow::AddHits(const std::vector<SearchHit>& hits) {
  // Has to come first: both the choice of the first row and the count below read the list with the
  // new hits in it.
  hits_->Append(hits);
  // Return in the field and the arrow keys start at the first hit.
  if (!list_->currentIndex().isValid() && hits_->rowCount() > 0) list_->setCurrentIndex(hits_->index(0));
  status_->setText(QStringLiteral("Suche läuft … ") + CountText());
}

QString SearchAllWindow::CountText() const {
  const auto n = static_cast<std::size_t>(hits_->rowCount());
  if (n == 0) return QStringLiteral("Keine Fundstelle");
  if (n == 1) return QStringLiteral("1 Fundstelle");
  return Number(n) + QStringLiteral(" Fundstellen");
}

// Replaces the "Suche läuft" text at the end of a search. At the limit the fixed maximum is named
// instead of the row count; the note on unread versions follows in either case, as in "3
// Fundstellen (2 Fassungen konnten nicht gelesen werden)".
void SearchAllWindow::ShowOutcome(const SearchOutcome& outcome) {
  QString text =
      outcome.limited
          ? QStringLiteral("Die ersten %1 Fundstellen; weiter sucht Kladdo nicht.").arg(Number(kMostSearchHits))
          : CountText();
  if (outcome.unreadVersions == 1)
    text += QStringLiteral(" (1 Fassung konnte nicht gelesen werden)");
  else if (outcome.unreadVersions > 1)
    text += QStringLiteral(" (%1 Fassungen konnten nicht gelesen werden)").arg(outcome.unreadVersions);
  status_->setText(text);
}

void SearchAllWindow::ChooseRow(int row) {
  // Return in the field over an empty list arrives here as row 0 and does nothing.
  if (row < 0 || row >= hits_->rowCount()) return;
  // A copy: the list may grow while the hit is gone to (a box is open).
  const SearchHit hit = hits_->hit(row);
  emit hitChosen(hit);
}

void SearchAllWindow::ChooseFromField() {
  // Without a current row the first one is taken; ChooseRow deals with there being none.
  const QModelIndex current = list_->currentIndex();
  ChooseRow(current.isValid() ? current.row() : 0);
}

}  // namespace kladdo
