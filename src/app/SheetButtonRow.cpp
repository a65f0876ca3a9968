// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SheetButtonRow.h"

#include <QPushButton>

#include "platform/PlainText.h"

namespace kladdo {

// Builds one button per sheet plus the help button at fixed positions and turns their clicks into
// sheetClicked and helpClicked. Sheets count from 1, the button array from 0. The constructor
// fills the array, so the other methods use its pointers unchecked. MarkCurrent rewrites the
// captions, and FitToCaptions measures the first one, so a fit made earlier goes by the old text.
SheetButtonRow::SheetButtonRow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("buttonRow"));
  for (int n = 1; n <= SheetStore::kSheetCount; ++n) {
    auto* b = new QPushButton(QString::fromStdString(SheetStore::Caption(n, 1)), this);
    b->setObjectName(QStringLiteral("sheet%1").arg(n));
    // Buttons start every 32 pixels: sheet 1 fills 0 to 32, sheet 2 runs from 32 to 62 and leaves
    // a gap of 2.
    b->setGeometry((n - 1) * 32, 0, n == 1 ? 32 : 30, kHeight);
    b->setToolTip(QString::fromStdString(SheetStore::DesignedHint(n)));
    b->setFocusPolicy(Qt::TabFocus);
    ShowToolTipAsPlainText(b);  // the hint is the sheet's first line
    connect(b, &QPushButton::clicked, this, [this, n] { emit sheetClicked(n); });
    sheetButtons_[static_cast<std::size_t>(n - 1)] = b;
  }
  // "&?": the access letter; the button still shows "?".
  helpButton_ = new QPushButton(QStringLiteral("&?"), this);
  helpButton_->setObjectName(QStringLiteral("helpButton"));
  helpButton_->setGeometry(kHelpButtonLeft, 0, 30, kHeight);
  helpButton_->setToolTip(QStringLiteral("Hilfe und Beispiele"));
  helpButton_->setFocusPolicy(Qt::TabFocus);
  connect(helpButton_, &QPushButton::clicked, this, &SheetButtonRow::helpClicked);
}

QKeySequence SheetButtonRow::SheetKey(int sheet) {
  // Alt+1 … Alt+9 for "a" … "i", Alt+0 for "k": the digit row from left to right.
  return QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + sheet % 10));
}

void SheetButtonRow::MarkCurrent(int sheet) {
  for (int n = 1; n <= SheetStore::kSheetCount; ++n)
    sheetButton(n)->setText(QString::fromStdString(SheetStore::Caption(n, sheet)));
}

void SheetButtonRow::ShowHints(const SheetStore& store) {
  // The sheet's hint, and below it the key that shows the sheet.
  for (int n = 1; n <= SheetStore::kSheetCount; ++n)
    sheetButton(n)->setToolTip(QString::fromStdString(store.hint(n)) + QLatin1Char('\n') +
                               SheetKey(n).toString(QKeySequence::NativeText));
}

void SheetButtonRow::FitToCaptions() {
  QPushButton* first = sheetButtons_[0];
  // Eight pixels per UTF-8 byte, not per character: the arrow takes three bytes, so "→a" gives 4 *
  // 8 = 32.
  first->setGeometry(0, 0, 8 * static_cast<int>(first->text().toUtf8().size()), kHeight);
  for (std::size_t i = 1; i < sheetButtons_.size(); ++i) {
    const QPushButton* prev = sheetButtons_[i - 1];
    // Goes left to right because each place depends on the button before: after a first width of
    // 32, the second moves to 35.
    sheetButtons_[i]->move(prev->x() + prev->width() + 3, 0);
  }
}

// Each call puts its second widget right after its first, so the chain is linked from front to
// back.
void SheetButtonRow::ChainFocus(QWidget* before, QWidget* after) {
  setTabOrder(before, sheetButtons_[0]);
  for (std::size_t i = 1; i < sheetButtons_.size(); ++i) setTabOrder(sheetButtons_[i - 1], sheetButtons_[i]);
  setTabOrder(sheetButtons_.back(), helpButton_);
  setTabOrder(helpButton_, after);
}

}  // namespace kladdo
