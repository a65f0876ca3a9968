// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A settings file in a folder of its own, and no write fault left behind.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "settings/SettingsFile.h"
#include "sheets/LineFile.h"

namespace kladdo {

// A file's bytes as they are; none when it is not a file.
inline std::optional<std::string> ReadBytes(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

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
