// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TopMostBox.h"

#include <QMessageBox>

#include "platform/Dialogs.h"

namespace kladdo {

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

void MessageAboveAll(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, Q(title), Q(NormalizeLineEnds(text)), QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

bool QuestionAboveAll(const std::string& title, const std::string& text, bool defaultYes) {
  QMessageBox box(QMessageBox::Warning, Q(title), Q(NormalizeLineEnds(text)), QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace kladdo
