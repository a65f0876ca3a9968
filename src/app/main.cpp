#include <QApplication>

#include "app/MainWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kladdo"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kladdo"));
  kladdo::MainWindow window(kladdo::Environment::FromSystem(argc, argv));
  window.show();
  return app.exec();
}
