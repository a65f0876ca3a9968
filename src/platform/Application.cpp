#include "platform/Application.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

// Resources of a static library are linked in only when named.
static void InitIconResources() { Q_INIT_RESOURCE(kladdo_icons); }

namespace kladdo {

bool LoadGermanQtTexts() {
  static bool loaded = false;
  if (loaded) return true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  loaded = true;
  return true;
}

QIcon ProgramIcon() {
  InitIconResources();
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/kladdo-%1.png").arg(size), QSize(size, size));
  return icon;
}

void SetUpApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("kladdo"));
  // Task bars match the window to kladdo.desktop and take its icon from there.
  QGuiApplication::setDesktopFileName(QStringLiteral("kladdo"));
  LoadGermanQtTexts();
}

void ShowProgramIcon() {
  static bool shown = false;
  if (shown) return;
  shown = true;
  QGuiApplication::setWindowIcon(ProgramIcon());
}

}  // namespace kladdo
