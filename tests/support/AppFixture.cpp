// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include "platform/TextEditor.h"

namespace kladdo::testing {

// A file that cannot be opened reads as "<missing>", while an empty one reads as "". A test can
// thus tell the two apart in one comparison.
std::string ReadFile(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

// Creates the parent folders first, since QFile does not, so a test may write into a data folder
// that is not there yet. The assertion needs a void function and leaves only this one: the calling
// test runs on.
void WriteFile(const std::string& path, const std::string& bytes) {
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

bool FileExists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// Fills the environment that Start hands to the window, so a test that wants other values changes
// env_ before calling Start. Only the executable's folder is created here, not the data, cache or
// state folders.
AppFixture::AppFixture() {
  QDir().mkpath(QString::fromStdString(Dir() + "/bin"));
  env_.executablePath = ExePath();
  env_.dataHome = Dir() + "/userdata";
  env_.cacheHome = Dir() + "/cache";
  env_.stateHome = Dir() + "/state";
  env_.locale = QLocale(QLocale::German, QLocale::Germany);
  env_.now = [] { return QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)); };
  env_.screenSize = [] { return QSize(1920, 1080); };
  env_.screenArea = [] { return QRect(0, 0, 1920, 1040); };  // a panel of 40 at the bottom
  // Shared with the fixture, so that a test can queue answers and read the recorded boxes while
  // the window is in use.
  env_.dialogs = dialogs_;
}

AppFixture::~AppFixture() {
  if (window_ && window_->isVisible()) {
    // A test that left the window open must not hang on a question.
    dialogs_->questionAnswers.assign(8, true);
    window_->close();
  }
  // Destroys the window while the temporary folder and the dialogs still exist.
  window_.reset();
}

std::string AppFixture::SheetPath(int sheet) const {
  return DataDir() + "/" + SheetStore::FileName(sheet) + ".txt";
}

void AppFixture::PutSheet(int sheet, const std::string& bytes) { WriteFile(SheetPath(sheet), bytes); }

MainWindow& AppFixture::Start(std::vector<std::string> arguments) {
  env_.arguments = std::move(arguments);
  // The arguments must be in env_ before this line. On a second Start the new window is built
  // before the old one is destroyed.
  window_ = std::make_unique<MainWindow>(env_);
  window_->show();
  // Runs the event loop for at most 5 seconds. An EXPECT is used because ASSERT cannot return from
  // a function that has a result.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->initialised(); }, 5000)) << "no first paint";
  return *window_;
}

bool AppFixture::Close() {
  window_->close();
  // A window may refuse its close event and then stays visible, which gives false.
  return !window_->isVisible();
}

void AppFixture::ClickSheet(int sheet) {
  QTest::mouseClick(window_->sheetButton(sheet), Qt::LeftButton);
}

void AppFixture::Trigger(const char* name) {
  auto* action = window_->findChild<QAction*>(QString::fromLatin1(name));
  // Stops before the null pointer is used and prints the name that was not found.
  ASSERT_NE(action, nullptr) << name;
  action->trigger();
}

void AppFixture::Click(const char* name) {
  auto* button = window_->findChild<QPushButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Each message is returned once: a second call gives only those shown since the first. The style
// is dropped, so a test that needs it reads dialogs_->messages before this call.
std::vector<std::string> AppFixture::TakeMessages() {
  std::vector<std::string> texts;
  for (const auto& m : dialogs_->messages) texts.push_back(m.text);
  dialogs_->messages.clear();
  return texts;
}

QString AppFixture::Hint(int sheet) const { return window_->sheetButton(sheet)->toolTip().section(QLatin1Char('\n'), 0, 0); }

void AppFixture::Type(const std::string& utf8) {
  TextEditor* editor = window_->editor();
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // Goes by UTF-16 unit, so a character beyond U+FFFF arrives as two key events.
  for (const QChar ch : text) {
    // A line feed becomes the Return key. Other characters travel as the text of an unknown key,
    // which also works for letters such as ä that have no plain ASCII key.
    if (ch == QLatin1Char('\n'))
      QTest::keyClick(editor, Qt::Key_Return);
    else
      QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

}  // namespace kladdo::testing
