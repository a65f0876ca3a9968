// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The row of buttons above the editor: one per sheet, marked "→" for the
// one shown, with the sheet's first line and its key as a hint; then "?".
#include <QKeySequence>
#include <QWidget>

#include <array>

#include "sheets/SheetStore.h"

class QPushButton;

namespace kladdo {

class SheetButtonRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 20;
  static constexpr int kHelpButtonLeft = 352;

  explicit SheetButtonRow(QWidget* parent);

  QPushButton* sheetButton(int sheet) const { return sheetButtons_[static_cast<std::size_t>(sheet - 1)]; }
  QPushButton* helpButton() const { return helpButton_; }

  // The key that switches to a sheet, as the buttons' hints show it.
  static QKeySequence SheetKey(int sheet);

  void MarkCurrent(int sheet);
  void ShowHints(const SheetStore& store);
  // The first button as wide as its caption, the others close behind it.
  void FitToCaptions();
  // Keyboard focus order: the sheets, then "?", after `before`.
  void ChainFocus(QWidget* before, QWidget* after);

 signals:
  void sheetClicked(int sheet);
  void helpClicked();

 private:
  std::array<QPushButton*, SheetStore::kSheetCount> sheetButtons_{};
  QPushButton* helpButton_ = nullptr;
};

}  // namespace kladdo
