// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/PlainText.h"

namespace kladdo {

// Puts the program's messages, questions, inputs and file choices on the screen as modal Qt boxes;
// control returns to the caller only once the box is closed. Texts arrive as UTF-8 strings, pass
// through Q into Qt, and what the user enters or picks comes back through S. Message and Question
// first run their text through NormalizeLineEnds, which makes one '\n' of each "\r\n" and of each
// lone '\r', so "a\r\nb\rc" becomes "a\nb\nc". A cancelled input or file box yields nullopt.
std::string NormalizeLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the '\n' of a pair, so "\r\n" gives one break instead of two; "\r\r\n" still gives
      // two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// The length is passed along, so a zero byte inside the text does not end it early.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string S(const QString& s) { return s.toUtf8().toStdString(); }

QString Title() { return QString::fromLatin1(kProgramName); }

// Long texts in a fixed-pitch, scrolling view, so that columns line up.
void ShowReport(QWidget* parent, const QString& text) {
  // Lives on the stack: the widgets below are its children and go with it when the function
  // returns.
  QDialog dialog(parent);
  dialog.setWindowTitle(Title());
  auto* layout = new QVBoxLayout(&dialog);
  auto* view = new QPlainTextEdit(&dialog);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setPlainText(text);
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  const QFontMetrics fm(view->font());
  int widest = 0;
  int lines = 0;
  // An empty text still splits into one empty line, so the count is at least 1.
  for (const QString& line : text.split('\n')) {
    widest = std::max(widest, fm.horizontalAdvance(line));
    ++lines;
  }
  const QRect screen = parent && parent->screen() ? parent->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // Room for frame and scroll bar is added, then nine tenths of the screen is the limit: at 1024
  // pixels a text 400 wide asks for 460, one 2000 wide gets 921. The lower bounds of 300 and 150
  // are applied last and so win even on a tiny screen.
  const int w = std::min(widest + 60, screen.width() * 9 / 10);
  const int h = std::min(lines * fm.lineSpacing() + 90, screen.height() * 8 / 10);
  dialog.resize(std::max(w, 300), std::max(h, 150));
  dialog.exec();
}

// An information box that keeps the text's own line breaks; a message box
// would wrap long lines inside their sentences.
void ShowLines(QWidget* parent, const QString& text) {
  QDialog dialog(parent);
  dialog.setWindowTitle(Title());
  auto* layout = new QVBoxLayout(&dialog);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(&dialog);
  const int iconSize = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
  icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, &dialog).pixmap(iconSize));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon);
  auto* label = new QLabel(&dialog);
  label->setObjectName(QStringLiteral("text"));
  // Left to itself a label guesses the format, and a text that looks like HTML would lose its tags
  // and be shown as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  label->setText(text);
  row->addWidget(label, 1);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  // The box takes exactly the size its contents ask for and cannot be dragged smaller, which would
  // cut the unwrapped lines.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  dialog.exec();
}

// Qt's own file dialog opens at 624 x 412 with fixed column widths: the
// German column titles and a size like "235 Bytes" were cut. It opens
// larger, and every column but the name is as wide as its texts.
std::optional<std::string> RunFileDialog(QWidget* parent, const QString& preset, bool save) {
  QFileDialog dialog(parent, QString(), preset);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Picking an existing file is accepted without a question here; a caller that wants one has to
  // ask it.
  if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Looked up by the object name Qt gives its detail list. If there is no such child, the columns
  // simply stay as they are.
  if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    // Sets every column at once, so the exception for column 0 has to follow; the other way round
    // it would be overwritten.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  const QRect screen = parent && parent->screen() ? parent->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // At least 900 x 560, but never more than nine tenths of the screen: a hint of 624 x 412 opens
  // at 900 x 560 on a 1024 x 768 screen, and at 720 x 540 on one of 800 x 600.
  const QSize wanted = dialog.sizeHint().expandedTo(QSize(900, 560));
  dialog.resize(std::min(wanted.width(), screen.width() * 9 / 10), std::min(wanted.height(), screen.height() * 9 / 10));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = dialog.selectedFiles().constFirst();
  if (path.isEmpty()) return std::nullopt;
  return S(path);
}

}  // namespace

// The line ends are settled before the style is chosen, as ShowReport counts and measures its
// lines by '\n' alone.
void QtDialogs::Message(const std::string& text, Style style) {
  const QString t = Q(NormalizeLineEnds(text));
  switch (style) {
    case Style::Report:
      ShowReport(parent_, t);
      break;
    case Style::Error:
      ExecPlainBox(parent_, QMessageBox::Critical, Title(), t, QMessageBox::Ok);
      break;
    case Style::Plain:
      ExecPlainBox(parent_, QMessageBox::Information, Title(), t, QMessageBox::Ok);
      break;
    case Style::Lines:
      ShowLines(parent_, t);
      break;
  }
}

// Only Yes gives true; any other way out of the box counts as No, whichever button was the
// default.
bool QtDialogs::Question(const std::string& title, const std::string& text, bool defaultYes) {
  return ExecPlainBox(parent_, QMessageBox::Warning, Q(title), Q(NormalizeLineEnds(text)),
                      QMessageBox::Yes | QMessageBox::No, defaultYes ? QMessageBox::Yes : QMessageBox::No) ==
         QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::Input(const std::string& title, const std::string& prompt,
                                            const std::string& preset) {
  // Tells a cancelled box from an empty entry: OK on an empty field returns an empty string, not
  // nullopt.
  bool ok = false;
  const QString text = QInputDialog::getText(parent_, Q(title), Q(prompt), QLineEdit::Normal, Q(preset), &ok);
  if (!ok) return std::nullopt;
  return S(text);
}

std::optional<std::string> QtDialogs::OpenFileName(const std::string& preset) {
  return RunFileDialog(parent_, Q(preset), false);
}

std::optional<std::string> QtDialogs::SaveFileName(const std::string& preset) {
  return RunFileDialog(parent_, Q(preset), true);
}

bool QtDialogs::OpenUrl(const std::string& url) { return QDesktopServices::openUrl(QUrl(Q(url))); }

}  // namespace kladdo
