// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFrame>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kladdo {

// The adding calculator's panel, `Panel2`: it floats over the editor's top
// right corner. Only the controls; the window binds them to its handlers.
class CalculatorPanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 346;
  static constexpr int kHeight = 146;
  static constexpr int kTop = 24;
  static constexpr int kRightGap = 18;

  explicit CalculatorPanel(QWidget* parent);

  QPushButton* plus() const { return plus_; }
  QPushButton* minus() const { return minus_; }
  QPushButton* reset() const { return reset_; }
  QPushButton* ok() const { return ok_; }
  QPushButton* insertSum() const { return insertSum_; }
  QLineEdit* value() const { return value_; }
  QLineEdit* sum() const { return sum_; }

 signals:
  // Return or Enter, and Escape, pressed anywhere in the panel.
  void returnPressed();
  void escapePressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPushButton* plus_;
  QPushButton* minus_;
  QPushButton* reset_;
  QPushButton* ok_;
  QPushButton* insertSum_;
  QLineEdit* value_;
  QLineEdit* sum_;
};

}  // namespace kladdo
