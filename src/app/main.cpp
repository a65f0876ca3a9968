// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>

#include "app/MainWindow.h"
#include "app/PlatformChoice.h"
#include "app/ShutdownSignals.h"
#include "app/SingleInstance.h"
#include "app/TestHooks.h"
#include "journal/EditJournal.h"
#include "platform/Application.h"
#include "platform/TopMostBox.h"
#include "sheets/Concat.h"
#include "sheets/DataFolder.h"
#include "tools/CommandLine.h"

int main(int argc, char** argv) {
  // Help and version need no window, nor a display to open one on.
  const kladdo::CommandLine commandLine = kladdo::ParseCommandLine({argv + 1, argv + argc});
  if (commandLine.action != kladdo::CommandLine::Action::Run) {
    const std::string text = commandLine.action == kladdo::CommandLine::Action::Help ? kladdo::CommandLineHelp()
                                                                                     : kladdo::VersionText();
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Qt reads its own options only before "--"; what follows is a file name.
  int toolkitArgc = 1 + commandLine.toolkitArguments;
  if (const std::string platform = kladdo::ForcedPlatform(std::getenv); !platform.empty())
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  QApplication app(toolkitArgc, argv);
  kladdo::SetUpApplication();
  kladdo::Environment env = kladdo::Environment::FromSystem(toolkitArgc, argv);
  env.arguments.insert(env.arguments.end(), commandLine.afterDashes.begin(), commandLine.afterDashes.end());

  // A second copy on the same data folder would overwrite the first's sheets:
  // it ends before it has loaded anything.
  const std::string folder = kladdo::DataFolder::Choose(env.executablePath, env.dataHome).folder();
  kladdo::SingleInstance instance(folder);
  const std::string file = env.arguments.empty() ? std::string() : kladdo::AbsolutePath(env.arguments.front());
  const std::shared_ptr<kladdo::Dialogs> testDialogs = kladdo::TestDialogsFromEnvironment();
  // The running copy takes the file (or just comes to the front); this one ends.
  const auto [outcome, handedOver] = instance.AcquireOrHandOver(file);
  if (outcome == kladdo::SingleInstance::Outcome::Running) {
    if (handedOver.ok()) return 0;
    // Opening the file here would put a second copy on the same sheets: the
    // user is told what did not happen, and the exit status says so too.
    const std::string fileNotOpened =
        file.empty() ? std::string() : kladdo::Concat({"Die Datei \"", file, "\" wurde nicht geöffnet.\n"});
    const std::string text =
        kladdo::Concat({"Kladdo läuft bereits mit dem Datenordner\n", folder,
                        "\n\nDie Übergabe an das laufende Kladdo ist nicht gelungen: ", handedOver.reason(), "\n\n",
                        fileNotOpened, "Bitte verwenden Sie das geöffnete Fenster."});
    if (testDialogs)
      testDialogs->Message(text, kladdo::Dialogs::Style::Error);
    else
      kladdo::MessageAboveAll(kladdo::kProgramName, text);
    return 1;
  }
  // Only the copy with the window saves on a signal; one that only shows why
  // it could not hand over ends as any program does.
  kladdo::ShutdownSignals shutdownSignals;
  // Files handed over while the window is built wait until it has started.
  const kladdo::MainWindow* built = nullptr;
  instance.DeliverWhen([&built] { return built && built->initialised() && !QApplication::activeModalWidget(); });
  if (testDialogs) env.dialogs = testDialogs;
  kladdo::MainWindow window(std::move(env));
  built = &window;
  window.SetLockKeeper([&instance] { instance.KeepHeld(); });
  QObject::connect(&instance, &kladdo::SingleInstance::activationRequested, &window, [&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  });
  QObject::connect(&instance, &kladdo::SingleInstance::openRequested, &window,
                   [&window](const std::string& path) { window.OpenFromSecondStart(path); });

  QObject::connect(&shutdownSignals, &kladdo::ShutdownSignals::requested, &window, [&window] {
    window.SaveForShutdown();
    QApplication::exit(0);
  });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                   [&window](QSessionManager&) { window.SaveForShutdown(); });

  // A lost display ends the process from inside Qt with exit(): what was
  // typed last still goes into the journal.
  std::atexit([] { kladdo::EditJournal::FlushAllForExit(); });

  kladdo::ConnectTestHooks(window, testDialogs);

  window.show();
  return app.exec();
}
