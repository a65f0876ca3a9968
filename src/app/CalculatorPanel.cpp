// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CalculatorPanel.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "calculator/Amount.h"
#include "commands/EditorEdits.h"
#include "platform/AccessibleRoles.h"
#include "platform/FittingFont.h"
#include "platform/TextEditor.h"

namespace kladdo {

namespace {

template <typename W>
W* Place(W* w, const char* name, int left, int top, int width, int height) {
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(left, top, width, height);
  return w;
}

}  // namespace

CalculatorPanel::CalculatorPanel(QWidget* parent, TextEditor& editor, std::string decimalSeparator)
    : QFrame(parent), editor_(editor), decimalSeparator_(std::move(decimalSeparator)) {
  setObjectName(QStringLiteral("calculator"));
  // A screen reader reads the panel as a group named by its title, not as a
  // window of its own in which it would not follow the focus.
  // (The role first: a name set makes Qt fix the interface it has.)
  ShowAsGroup(*this);
  setAccessibleName(QStringLiteral("Addition"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  resize(kWidth, kHeight);

  title_ = Place(new QLabel(QStringLiteral("Addition"), this), "calculatorTitle", 72, 0, 119, 40);
  QPalette red = title_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  title_->setPalette(red);
  Place(new QLabel(QStringLiteral("Bei Klick auf \"+\" wird Wert in aktueller Zeile addiert"), this), "calculatorHint", -1,
        32, 342, 20);
  // Every control has an access letter ("&"); the visible texts stay as they
  // are. The labels name their fields, for the keyboard and a screen reader.
  plus_ = Place(new QPushButton(QStringLiteral("&+"), this), "add", 0, 8, 43, 25);
  minus_ = Place(new QPushButton(QStringLiteral("&-"), this), "subtract", 216, 8, 43, 25);
  auto* valueLabel = Place(new QLabel(QStringLiteral("&Wert"), this), "valueLabel", 0, 64, 32, 20);
  value_ = Place(new QLineEdit(QStringLiteral("0"), this), "value", 58, 56, 283, 28);
  valueLabel->setBuddy(value_);
  auto* sumLabel = Place(new QLabel(QStringLiteral("S&umme"), this), "sumLabel", 0, 96, 50, 20);
  sum_ = Place(new QLineEdit(QStringLiteral("0"), this), "sum", 58, 88, 283, 28);
  sumLabel->setBuddy(sum_);
  ok_ = Place(new QPushButton(QStringLiteral("&Ok"), this), "closeCalculator", 0, 120, 75, 25);
  insertSum_ = Place(new QPushButton(QStringLiteral("&Summe einügen"), this), "insertSum", 80, 120, 128, 25);
  reset_ = Place(new QPushButton(QStringLiteral("&Zurücksetzen"), this), "resetSum", 218, 120, 123, 25);

  plus_->setToolTip(QStringLiteral("Wert ab dem Kursor zur Summe addieren und eine Zeile tiefer gehen (Eingabetaste)"));
  minus_->setToolTip(QStringLiteral("Wert ab dem Kursor von der Summe abziehen und eine Zeile tiefer gehen"));
  ok_->setToolTip(QStringLiteral("Rechner schließen (Esc)"));
  insertSum_->setToolTip(QStringLiteral("Summe an der Kursorstelle in den Text einfügen"));
  reset_->setToolTip(QStringLiteral("Wert und Summe auf 0 setzen"));

  // Labels first so that the buttons lie above them.
  for (QWidget* w : {static_cast<QWidget*>(plus_), static_cast<QWidget*>(minus_)}) w->raise();

  setTabOrder(plus_, value_);
  setTabOrder(value_, sum_);
  setTabOrder(sum_, reset_);
  setTabOrder(reset_, ok_);
  setTabOrder(ok_, insertSum_);
  setTabOrder(insertSum_, minus_);

  connect(plus_, &QPushButton::clicked, this, [this] { AddCaretAmount(false); });
  connect(minus_, &QPushButton::clicked, this, [this] { AddCaretAmount(true); });
  connect(reset_, &QPushButton::clicked, this, &CalculatorPanel::ResetSum);
  connect(ok_, &QPushButton::clicked, this, &CalculatorPanel::Close);
  connect(insertSum_, &QPushButton::clicked, this, &CalculatorPanel::InsertSumAtCaret);
  hide();
}

void CalculatorPanel::Open() {
  show();
  raise();
  editor_.setFocus();
}

void CalculatorPanel::Close() {
  hide();
  // The keyboard goes back to the text, not to whatever follows the panel.
  editor_.setFocus();
}

void CalculatorPanel::AddCaretAmount(bool subtract) {
  const int line = editor_.CaretLine();
  const int column = editor_.CaretColumn();
  const std::string text = editor_.Line(line - 1);
  const AddPressResult result =
      PressAdd({text, ByteOffsetForDisplayColumn(text, column, editor_.tabWidth()), subtract,
                sum_->text().toUtf8().toStdString(), decimalSeparator_});
  value_->setText(QString::fromStdString(result.valueText));
  sum_->setText(QString::fromStdString(result.sumText));
  if (AppendsLineOnMove(line, editor_.LineCount())) AppendEmptyLine(editor_);
  editor_.SetCaret(line + 1, column);
  editor_.setFocus();
}

void CalculatorPanel::ResetSum() {
  value_->setText(QStringLiteral("0"));
  sum_->setText(QStringLiteral("0"));
}

void CalculatorPanel::InsertSumAtCaret() { editor_.ReplaceSelectionBytes(sum_->text().toUtf8().toStdString()); }

void CalculatorPanel::PressFocusedButton() {
  QWidget* focus = window()->focusWidget();
  auto* button = qobject_cast<QPushButton*>(focus);
  if (!button || !isAncestorOf(button)) button = plus_;
  button->click();
  // From the keyboard the next Return goes on in the panel (walking down a
  // column with "+"), so the focus stays where it was.
  if (isVisible() && focus) focus->setFocus();
}

void CalculatorPanel::showEvent(QShowEvent* event) {
  // Looking for the title's font takes longer than the rest of the panel:
  // done when the panel is first seen, not while the window starts.
  if (!titleFitted_) {
    titleFitted_ = true;
    // Tahoma is seldom installed on Linux, and the usual stand-in is wider:
    // "Addition" would be cut. Liberation Sans has Arial's widths.
    title_->setFont(FittingFont({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                 QStringLiteral("DejaVu Sans")},
                                33, title_->text(), title_->contentsRect().size()));
  }
  QFrame::showEvent(event);
}

void CalculatorPanel::keyPressEvent(QKeyEvent* event) {
  // The fields and buttons leave these keys to the panel.
  if (event->modifiers() & ~Qt::KeypadModifier) {
    QFrame::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      PressFocusedButton();
      break;
    case Qt::Key_Escape:
      Close();
      break;
    default:
      QFrame::keyPressEvent(event);
  }
}

}  // namespace kladdo
