// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGHUP and SIGINT (logout, shutdown, kill, Ctrl+C) arrive as a Qt
// signal on the GUI thread, so that they can save like closing the window.
// Only the copy with the window sets this up: any other keeps the default.
#include <QObject>

class QSocketNotifier;

namespace kladdo {

class ShutdownSignals : public QObject {
  Q_OBJECT
 public:
  explicit ShutdownSignals(QObject* parent = nullptr);
  ~ShutdownSignals() override;

 signals:
  void requested(int signalNumber);

 private:
  void Drain();
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kladdo
