// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every test inside one QApplication, offscreen unless a display is
// chosen, so that widgets work in CI; Qt's texts are German as in the program.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "platform/Application.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  kladdo::LoadGermanQtTexts();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
