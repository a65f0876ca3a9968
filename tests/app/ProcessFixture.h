// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real program as a process, started from a copy beside a temporary data
// folder, with text typed by its test hook; every process is ended afterwards.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"

namespace kladdo::testing {

// Environment variables for the test's real processes; what was there before
// comes back when the test ends.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  // A copy would put the old values back a second time, perhaps over newer ones.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
      // No value means the variable was not set, which differs from being set to an empty string.
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
  void Set(const char* name, const std::string& value) {
    Remember(name);
    ::setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name) {
    Remember(name);
    ::unsetenv(name);
  }

 private:
  void Remember(const char* name) {
    // The first value seen is the one to restore: after Set("A", "1") and Set("A", "2") the entry
    // still holds what was there before both.
    for (const auto& [known, value] : before_)
      if (known == name) return;
    const char* old = std::getenv(name);
    // Copied into a string, because a later setenv may invalidate the pointer from getenv.
    before_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

// Adds real processes to AppFixture, so a test can end a process and then open a window on the
// same folder with Start.
class ProcessFixture : public AppFixture {
 protected:
  ProcessFixture() {
    QFile::copy(QStringLiteral(KLADDO_BINARY), QString::fromStdString(ExePath()));
    // The owner needs the execute right to start the copy and the write right to remove it later.
    QFile::setPermissions(QString::fromStdString(ExePath()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Processes still running are killed here, before the base class is destroyed, so none goes on
  // writing to the test's folder.
  ~ProcessFixture() override {
    for (auto& p : processes_) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  QProcess& Launch(const std::string& typed, const QString& scale = {}, const QStringList& arguments = {},
                   int typeIntervalMs = 0, bool quitAfterStart = false) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("KLADDO_TEST_INPUT", QString::fromStdString(typed));
    if (typeIntervalMs > 0) e.insert("KLADDO_TEST_TYPE_INTERVAL_MS", QString::number(typeIntervalMs));
    // Also set below whenever a scale is given, so a scaled run ends by itself even if this flag
    // is false.
    if (quitAfterStart) e.insert("KLADDO_QUIT_AFTER_START", "1");
    e.insert("XDG_DATA_HOME", QString::fromStdString(Dir() + "/userdata"));
    // What Kladdo keeps per computer stays in the test's folder too.
    e.insert("XDG_STATE_HOME", QString::fromStdString(Dir() + "/state"));
    if (!scale.isEmpty()) {
      e.insert("QT_SCALE_FACTOR", scale);
      e.insert("KLADDO_QUIT_AFTER_START", "1");
    }
    p->setProcessEnvironment(e);
    p->setProgram(QString::fromStdString(ExePath()));
    p->setArguments(arguments);
    p->start();
    EXPECT_TRUE(p->waitForStarted(10000));
    // The list holds pointers, so a reference returned earlier stays valid when another launch
    // makes the vector grow.
    processes_.push_back(std::move(p));
    return *processes_.back();
  }
  // A recovery file shows that typed text has reached the disk, so a hard kill after this leaves
  // something to restore.
  bool WaitForRecoveryFile() {
    return QTest::qWaitFor(
        [&] {
          return !QDir(QString::fromStdString(DataDir())).entryList({"wiederherstellung-*"}, QDir::Files).isEmpty();
        },
        30000);
  }
  std::vector<std::unique_ptr<QProcess>> processes_;
};

}  // namespace kladdo::testing
