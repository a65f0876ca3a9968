// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real program as a process, started from a copy beside a temporary data
// folder, with text typed by its test hook; every process is ended afterwards.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

#include "AppFixture.h"

namespace kladdo::testing {

class ProcessFixture : public AppFixture {
 protected:
  ProcessFixture() {
    QFile::copy(QStringLiteral(KLADDO_BINARY), QString::fromStdString(ExePath()));
    QFile::setPermissions(QString::fromStdString(ExePath()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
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
    processes_.push_back(std::move(p));
    return *processes_.back();
  }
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
