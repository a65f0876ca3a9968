// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PlainText.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace kladdo {

namespace {

// Shows the tool tip escaped: a tool tip has no plain-text mode of its own.
class PlainToolTip : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning false lets the widget handle the event as usual; true keeps Qt from showing its own
  // tip as well. The tip is read at each event, so later changes to it count.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->toolTip().isEmpty()) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    // "<b>" becomes "&lt;b&gt;" and is shown literally; WhiteSpacePre keeps line breaks and runs
    // of spaces.
    QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(widget->toolTip(), Qt::WhiteSpacePre), widget);
    return true;
  }
};

}  // namespace

QMessageBox::StandardButton ExecPlainBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton, bool aboveAll) {
  // Created without text, so that the format is already plain when the text is set.
  QMessageBox box(icon, title, QString(), buttons, parent);
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  if (aboveAll) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The widget owns the filter as its parent, so both go together.
void ShowToolTipAsPlainText(QWidget* widget) { widget->installEventFilter(new PlainToolTip(widget)); }

}  // namespace kladdo
