#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

#include <cstdlib>

#include "app/MainWindow.h"
#include "app/PlatformChoice.h"
#include "app/ShutdownSignals.h"
#include "app/SingleInstance.h"
#include "platform/Application.h"
#include "platform/TextEditor.h"
#include "sheets/DataFolder.h"

int main(int argc, char** argv) {
  if (const std::string platform = kladdo::ForcedPlatform(std::getenv); !platform.empty())
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  QApplication app(argc, argv);
  kladdo::SetUpApplication();
  kladdo::ShutdownSignals shutdownSignals;
  kladdo::Environment env = kladdo::Environment::FromSystem(argc, argv);

  // A second copy on the same data folder would overwrite the first's sheets:
  // it ends before it has loaded anything.
  const std::string folder = kladdo::DataFolder::Choose(env.executablePath, env.dataHome).folder();
  kladdo::SingleInstance instance(folder);
  if (!instance.Acquire()) {
    const bool raised = instance.ActivateRunning();
    if (!raised || !env.arguments.empty())
      QMessageBox::warning(nullptr, QString::fromLatin1(kladdo::kProgramName),
                           QStringLiteral("Kladdo läuft bereits mit dem Datenordner\n%1\n\n%2"
                                          "Bitte verwenden Sie das geöffnete Fenster.")
                               .arg(QString::fromStdString(folder),
                                    env.arguments.empty()
                                        ? QString()
                                        : QStringLiteral("Die Datei \"%1\" wurde nicht geöffnet.\n")
                                              .arg(QString::fromStdString(env.arguments.front()))));
    return 0;
  }
  kladdo::MainWindow window(std::move(env));
  QObject::connect(&instance, &kladdo::SingleInstance::activationRequested, &window, [&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  });

  QObject::connect(&shutdownSignals, &kladdo::ShutdownSignals::requested, &window, [&window] {
    window.SaveForShutdown();
    QApplication::exit(0);
  });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                   [&window](QSessionManager&) { window.SaveForShutdown(); });

  // For process tests: text arrives as if typed.
  if (const char* typed = std::getenv("KLADDO_TEST_INPUT"))
    QObject::connect(&window, &kladdo::MainWindow::started, &window,
                     [&window, typed] { window.editor()->ReplaceSelectionBytes(typed); }, Qt::QueuedConnection);
  // For start-up measurements: close as a user would once the window is up.
  if (std::getenv("KLADDO_QUIT_AFTER_START"))
    QObject::connect(&window, &kladdo::MainWindow::started, &window, &QWidget::close, Qt::QueuedConnection);

  window.show();
  return app.exec();
}
