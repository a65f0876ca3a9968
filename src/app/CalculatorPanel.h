// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFrame>

#include <string>

class QKeyEvent;
class QShowEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kladdo {

class TextEditor;

// The adding calculator: a panel over the editor's top right corner that
// adds the amount at the caret to a sum, line by line.
class CalculatorPanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 346;
  static constexpr int kHeight = 146;
  static constexpr int kTop = 24;
  static constexpr int kRightGap = 18;

  // `decimalSeparator` is the locale's, for sums written back.
  CalculatorPanel(QWidget* parent, TextEditor& editor, std::string decimalSeparator);

  QPushButton* plus() const { return plus_; }
  QPushButton* minus() const { return minus_; }
  QPushButton* reset() const { return reset_; }
  QPushButton* ok() const { return ok_; }
  QPushButton* insertSum() const { return insertSum_; }
  QLineEdit* value() const { return value_; }
  QLineEdit* sum() const { return sum_; }

  // "Addieren": the panel shows, the keyboard stays in the text.
  void Open();
  // "Ok" and Escape: the keyboard goes back to the text.
  void Close();
  // "+" and "-": the amount from the caret on goes into the sum, and the
  // caret one line down (a line is added at the end).
  void AddCaretAmount(bool subtract);
  // "Zurücksetzen": value and sum back to 0.
  void ResetSum();
  // "Summe einügen": the sum at the caret.
  void InsertSumAtCaret();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Return in the panel: the focused button, else "+"; the focus stays.
  void PressFocusedButton();

  TextEditor& editor_;
  std::string decimalSeparator_;
  QLabel* title_;
  bool titleFitted_ = false;
  QPushButton* plus_;
  QPushButton* minus_;
  QPushButton* reset_;
  QPushButton* ok_;
  QPushButton* insertSum_;
  QLineEdit* value_;
  QLineEdit* sum_;
};

}  // namespace kladdo
