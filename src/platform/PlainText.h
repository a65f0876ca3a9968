// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts that come from a sheet, a file name or the system are shown as they
// are: Qt would read "<img src=…>" in them as markup, load the picture, or
// allocate without end for "/dev/zero".
#include <QMessageBox>
#include <QString>

class QWidget;

namespace kladdo {

// A message or question box with its text as plain text; returns the button
// pressed.
QMessageBox::StandardButton ExecPlainBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                         bool aboveAll = false);

// The widget's tool tip is shown as plain text, whatever it holds.
void ShowToolTipAsPlainText(QWidget* widget);

}  // namespace kladdo
