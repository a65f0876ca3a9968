// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TestHooks.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/MainWindow.h"
#include "platform/ScriptedDialogs.h"
#include "platform/TextEditor.h"

namespace kladdo {
namespace {

// The process's peak resident memory (VmHWM) in KiB, into the file.
void WritePeakMemory(const std::string& path) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) std::ofstream(path) << std::stol(line.substr(6)) << '\n';
}

}  // namespace

std::shared_ptr<Dialogs> TestDialogsFromEnvironment() {
  const char* log = std::getenv("KLADDO_TEST_DIALOG_LOG");
  if (!log) return nullptr;
  const char* answer = std::getenv("KLADDO_TEST_DIALOG_ANSWER");
  return std::make_shared<ScriptedDialogs>(log, !(answer && std::string(answer) == "nein"));
}

void ConnectTestHooks(MainWindow& window, const std::shared_ptr<Dialogs>& testDialogs) {
  if (auto scripted = std::dynamic_pointer_cast<ScriptedDialogs>(testDialogs))
    QObject::connect(&window, &MainWindow::started, &window, [scripted] { scripted->Note("STARTED"); });

  if (const char* typed = std::getenv("KLADDO_TEST_INPUT")) {
    const char* every = std::getenv("KLADDO_TEST_TYPE_INTERVAL_MS");
    const int interval = every ? std::atoi(every) : 0;
    QObject::connect(
        &window, &MainWindow::started, &window,
        [&window, typed, interval] {
          if (interval <= 0) {
            window.editor()->ReplaceSelectionBytes(typed);
            return;
          }
          auto* timer = new QTimer(&window);
          const QString text = QString::fromUtf8(typed);
          QObject::connect(timer, &QTimer::timeout, &window, [&window, timer, text, at = qsizetype(0)]() mutable {
            if (at >= text.size()) return timer->stop();
            window.editor()->ReplaceSelectionBytes(text.mid(at++, 1).toUtf8().toStdString());
          });
          timer->start(interval);
        },
        Qt::QueuedConnection);
  }
  // Memory measurements: the peak resident memory (VmHWM, in KiB) is
  // written to the file as the program ends, after the last save.
  if (const char* peakFile = std::getenv("KLADDO_TEST_PEAK_FILE"))
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                     [path = std::string(peakFile)] { WritePeakMemory(path); });
  // Start-up measurements: closed as a user would once the window is up.
  if (std::getenv("KLADDO_QUIT_AFTER_START"))
    QObject::connect(&window, &MainWindow::started, &window, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace kladdo
