// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A settings file in a folder of its own, and no write fault left behind.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

#include "settings/SettingsFile.h"
#include "sheets/LineFile.h"

namespace kladdo {

class SettingsFileFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override { SetWriteFaultForTesting(nullptr); }
  std::string Path() const { return dir_.filePath("kladdo.ini").toStdString(); }
  SettingsFile File() const {
    return SettingsFile([p = Path()] { return p; });
  }

  QTemporaryDir dir_;
};

}  // namespace kladdo
