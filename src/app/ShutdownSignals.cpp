// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShutdownSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kladdo {

namespace {

// Carries signals out of the handler into the event loop: OnSignal writes the number to this pipe,
// the notifier wakes Drain, and Drain emits requested. The pipe outlives the object, so a later
// instance reuses it.
int g_pipe[2] = {-1, -1};

// Only what is safe inside a signal handler: one write to a pipe.
void OnSignal(int sig) {
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent) {
  if (g_pipe[0] < 0) {
    // Non-blocking, so a full pipe cannot stall the handler and Drain's loop ends once the pipe is
    // empty. On failure the signals keep their current actions.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  }
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::Drain);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

void ShutdownSignals::Drain() {
  unsigned char byte = 0;
  int last = 0;
  while (::read(g_pipe[0], &byte, 1) == 1) last = byte;
  // Signals that piled up give one emit: 15 followed by 2 reports 2.
  if (last) emit requested(last);
}

}  // namespace kladdo
