// SPDX-License-Identifier: GPL-3.0-or-later
#include "manual/Manual.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "sheets/DataFolder.h"
#include "sheets/LineFile.h"
#include "sheets/OwnLinks.h"

namespace kladdo {

namespace {

// Copies the manual's files from the program's resources into a folder on disk, and hands out its
// page as text. Each file is compared with what the folder holds and written only when it differs,
// so a repeated call repairs missing or changed files.
constexpr const char* kResourceFolder = ":/handbuch";

QByteArray ResourceBytes(const QString& path) {
  QFile f(path);
  // A resource that cannot be opened gives empty bytes, not an error.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

std::string ManualPageText() {
  return ResourceBytes(QString::fromLatin1(kResourceFolder) + QLatin1Char('/') + QString::fromLatin1(kManualPage))
      .toStdString();
}

Result WriteManual(const std::string& folder) {
  const QString target = QString::fromStdString(folder);
  // Asked before the folder is made, so that a refusal leaves nothing behind.
  if (Result links = MayWriteIntoFolder(folder); !links.ok()) return links;
  if (!MakePrivateFolders(folder))
    return Result::Failed("Der Ordner \"" + folder + "\" für das Handbuch kann nicht angelegt werden.");
  QDirIterator it(QString::fromLatin1(kResourceFolder), QDir::Files);
  if (!it.hasNext()) return Result::Failed("Das Handbuch fehlt in diesem Programm.");
  while (it.hasNext()) {
    const QString from = it.next();
    const std::string path = folder + "/" + it.fileName().toStdString();
    const QByteArray bytes = ResourceBytes(from);
    std::string present;
    if (ReadFileBytes(path, present).ok() && present == bytes.toStdString()) continue;
    // The first failure ends the copying; files written before it stay.
    if (const Result written = WriteFileAtomic(path, std::string_view(bytes.constData(), bytes.size())); !written.ok())
      return written;
  }
  return {};
}

}  // namespace kladdo
