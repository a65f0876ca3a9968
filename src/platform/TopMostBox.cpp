// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TopMostBox.h"

#include <QMessageBox>

#include "platform/Dialogs.h"
#include "platform/PlainText.h"

namespace kladdo {

namespace {
// Shows warning boxes that have no parent window, one with just OK and one with Yes and No; both
// convert their strings from UTF-8 and leave the box itself to ExecPlainBox.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

void MessageAboveAll(const std::string& title, const std::string& text) {
  ExecPlainBox(nullptr, QMessageBox::Warning, Q(title), Q(NormalizeLineEnds(text)), QMessageBox::Ok,
               QMessageBox::NoButton, true);
}

// Any result other than Yes gives false; defaultYes only picks the button preselected in the box.
bool QuestionAboveAll(const std::string& title, const std::string& text, bool defaultYes) {
  return ExecPlainBox(nullptr, QMessageBox::Warning, Q(title), Q(NormalizeLineEnds(text)),
                      QMessageBox::Yes | QMessageBox::No, defaultYes ? QMessageBox::Yes : QMessageBox::No,
                      true) == QMessageBox::Yes;
}

}  // namespace kladdo
