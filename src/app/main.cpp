#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include "app/MainWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kladdo"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kladdo"));
  kladdo::MainWindow window(kladdo::Environment::FromSystem(argc, argv));
  // For start-up measurements: close as a user would once the window is up.
  if (std::getenv("KLADDO_QUIT_AFTER_START"))
    QObject::connect(&window, &kladdo::MainWindow::started, &window, &QWidget::close, Qt::QueuedConnection);
  window.show();
  return app.exec();
}
