// SPDX-License-Identifier: GPL-3.0-or-later
// The list of earlier versions with a preview: part of QtDialogs.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/QtDialogs.h"

namespace kladdo {

namespace {
// Builds a dialog with a list of versions above a read-only preview, and returns the index of the
// chosen row or nothing when the user cancels. Rows are added in the order given and the list is
// not sorted, so a row's place in the list serves both as the argument to preview and as the
// result.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

std::optional<std::size_t> QtDialogs::ChooseVersion(const std::string& title, const std::vector<VersionRow>& rows,
                                                    const std::function<std::string(std::size_t)>& preview) {
  return ChooseVersionAt(title, rows, preview, 0);
}

std::optional<std::size_t> QtDialogs::ChooseVersionAt(const std::string& title, const std::vector<VersionRow>& rows,
                                                      const std::function<std::string(std::size_t)>& preview,
                                                      std::size_t selected) {
  // The dialog lives on the stack and owns the widgets below through their parents, so they go
  // when this call returns.
  QDialog dialog(parent_);
  dialog.setWindowTitle(Q(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* splitter = new QSplitter(Qt::Vertical, &dialog);
  auto* list = new QTreeWidget(splitter);
  list->setObjectName(QStringLiteral("versionList"));
  list->setAccessibleName(QStringLiteral("Fassungen"));
  list->setRootIsDecorated(false);
  list->setHeaderLabels({QStringLiteral("Datum und Zeit"), QStringLiteral("Erste Zeile"), QStringLiteral("Größe")});
  for (const VersionRow& row : rows)
    new QTreeWidgetItem(list, {Q(row.when), Q(row.firstLine), Q(row.size)});
  list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  auto* view = new QPlainTextEdit(splitter);
  view->setObjectName(QStringLiteral("versionPreview"));
  view->setAccessibleName(QStringLiteral("Vorschau"));
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(splitter);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* restore = buttons->addButton(QStringLiteral("&Zurückholen"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
  restore->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // The preview text is fetched only when its row becomes current, not for the whole list up
  // front. Capturing preview by reference works because the dialog runs and ends inside this call.
  QObject::connect(list, &QTreeWidget::currentItemChanged, view, [list, view, &preview](QTreeWidgetItem* item) {
    const int row = item ? list->indexOfTopLevelItem(item) : -1;
    view->setPlainText(row >= 0 ? Q(preview(static_cast<std::size_t>(row))) : QString());
  });
  layout->addWidget(buttons);
  if (list->topLevelItemCount() > 0) {
    // An index past the end falls back to the first row: with 3 rows, selected = 5 opens on row 0.
    // The selection must come after the connect above, since it is what fills the preview for the
    // first time.
    const int row = selected < rows.size() ? static_cast<int>(selected) : 0;
    list->setCurrentItem(list->topLevelItem(row));
    list->scrollToItem(list->currentItem());
  }
  list->setFocus();
  dialog.resize(760, 520);
  // With no rows the restore button can still be pressed, so acceptance alone does not prove that
  // there is a current item.
  if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return std::nullopt;
  return static_cast<std::size_t>(list->indexOfTopLevelItem(list->currentItem()));
}

}  // namespace kladdo
