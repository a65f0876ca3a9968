// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What process tests and start-up measurements switch on through the
// environment; without those variables nothing here does anything.
//   KLADDO_TEST_DIALOG_LOG=<file>        boxes are logged there and answered
//   KLADDO_TEST_DIALOG_ANSWER=nein       questions are answered "Nein"
//   KLADDO_TEST_INPUT=<text>             text arrives as if typed, once started
//   KLADDO_TEST_TYPE_INTERVAL_MS=<ms>    ... one character every so often
//   KLADDO_QUIT_AFTER_START=1            the window closes once it is up
//   KLADDO_TEST_PEAK_FILE=<file>         the peak memory in KiB, written at the end
#include <memory>

namespace kladdo {

class Dialogs;
class MainWindow;

// The logging dialogs, when a test asks for them; else none.
std::shared_ptr<Dialogs> TestDialogsFromEnvironment();
// Connects the hooks that act once the window has started.
void ConnectTestHooks(MainWindow& window, const std::shared_ptr<Dialogs>& testDialogs);

}  // namespace kladdo
