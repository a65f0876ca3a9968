// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CalculatorPanel.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/FittingFont.h"

namespace kladdo {

namespace {

template <typename W>
W* Place(W* w, const char* name, int left, int top, int width, int height) {
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(left, top, width, height);
  return w;
}

}  // namespace

CalculatorPanel::CalculatorPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Panel2"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  resize(kWidth, kHeight);

  auto* title = Place(new QLabel(QStringLiteral("Addition"), this), "Label1", 72, 0, 119, 40);
  // Tahoma is seldom installed on Linux, and the usual stand-in is wider:
  // "Addition" would be cut. Liberation Sans has Arial's widths.
  title->setFont(FittingFont({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                              QStringLiteral("DejaVu Sans")},
                             33, title->text(), title->contentsRect().size()));
  title->setStyleSheet(QStringLiteral("color: red"));
  Place(new QLabel(QStringLiteral("Bei Klick auf \"+\" wird Wert in aktueller Zeile addiert"), this), "Label2", -1,
        32, 342, 20);
  plus_ = Place(new QPushButton(QStringLiteral("+"), this), "Button1", 0, 8, 43, 25);
  minus_ = Place(new QPushButton(QStringLiteral("-"), this), "B_minus", 216, 8, 43, 25);
  Place(new QLabel(QStringLiteral("Wert"), this), "Label3", 0, 64, 32, 20);
  value_ = Place(new QLineEdit(QStringLiteral("0"), this), "Edit1", 58, 56, 283, 28);
  Place(new QLabel(QStringLiteral("Summe"), this), "Label4", 0, 96, 50, 20);
  sum_ = Place(new QLineEdit(QStringLiteral("0"), this), "Edit2", 58, 88, 283, 28);
  ok_ = Place(new QPushButton(QStringLiteral("Ok"), this), "Button3", 0, 120, 75, 25);
  insertSum_ = Place(new QPushButton(QStringLiteral("Summe einügen"), this), "Button4", 80, 120, 128, 25);
  reset_ = Place(new QPushButton(QStringLiteral("Zurücksetzen"), this), "Button2", 218, 120, 123, 25);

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
  hide();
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
      emit returnPressed();
      break;
    case Qt::Key_Escape:
      emit escapePressed();
      break;
    default:
      QFrame::keyPressEvent(event);
  }
}

}  // namespace kladdo
