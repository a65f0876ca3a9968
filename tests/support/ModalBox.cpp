/*
 * Lets a test look into a modal box while the call that opened it still blocks: a timer polls
 * every 10 ms from the box's event loop, and after one look the box is rejected.
 */
#include "ModalBox.h"

#include <QApplication>
#include <QTimer>

namespace kladdo::testing {

bool WhileModal(const std::function<void()>& open, const std::function<void(QDialog& box)>& look) {
  bool seen = false;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (seen || !box || !box->isVisible()) return;
    // Set before the look, which may itself run an event loop and so this timer again.
    seen = true;
    look(*box);
    box->reject();
  });
  timer.start();
  open();
  return seen;
}

}  // namespace kladdo::testing
