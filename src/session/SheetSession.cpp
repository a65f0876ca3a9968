// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SheetSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "journal/FileSyncer.h"
#include "journal/RecoveryOffers.h"
#include "platform/JournalRecorder.h"
#include "platform/TextEditor.h"
#include "sheets/Computer.h"
#include "sheets/Concat.h"
#include "sheets/FreeSheet.h"
#include "sheets/TextHash.h"
#include "sync/ConflictCopies.h"

namespace kladdo {

namespace {

std::string StateFolderFor(const std::string& stateHome, const std::string& dataFolder) {
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(HashBytes(dataFolder)));
  return stateHome + "/kladdo/" + name;
}

bool Contains(const std::vector<int>& sheets, int sheet) {
  return std::find(sheets.begin(), sheets.end(), sheet) != sheets.end();
}

}  // namespace

std::string QuotedLetter(int sheet) { return Concat({"\"", SheetStore::Letter(sheet), "\""}); }

std::string QuotedLetters(const std::vector<int>& sheets) {
  std::string out;
  for (const int n : sheets) {
    if (!out.empty()) out.append(", ");
    out.append(QuotedLetter(n));
  }
  return out;
}

SheetSession::SheetSession(const Environment& env, Dialogs& dialogs, TextEditor& editor, QObject* parent)
    : QObject(parent),
      env_(env),
      dialogs_(dialogs),
      editor_(editor),
      store_(DataFolder::Choose(env.executablePath, env.dataHome)),
      runId_(NewRunId()),
      recovery_(store_.folder(), runId_),
      spare_(DataFolder(StateFolderFor(env.stateHome, store_.folder().folder()), "-"), runId_),
      history_(store_.folder().folder(), env.now),
      syncer_(std::make_unique<FileSyncer>()) {
  stateFolder_ = spare_.folder();
  store_.setLastSeenFolder(stateFolder_ + "/zuletzt-" + ThisComputer());
  store_.setKeepVersion(history_.Keeper());
  journal_ = new JournalRecorder(editor_, syncer_.get());
  connect(journal_, &JournalRecorder::failed, this, &SheetSession::TellJournalFailure);
  foreignCheck_ = new QTimer(this);
  foreignCheck_->setSingleShot(true);
  foreignCheck_->setInterval(300);  // a sync tool writes in bursts
  connect(foreignCheck_, &QTimer::timeout, this, &SheetSession::CheckForeignChanges);
  NameEditor(1);
}

void SheetSession::NameEditor(int sheet) {
  // A screen reader says the new name at a switch, and then the caret's line.
  editor_.setAccessibleName(QString::fromStdString("Datenblatt " + SheetStore::Letter(sheet)));
}

SheetSession::~SheetSession() {
  // The journal keeps writing until the session is gone.
  FlushJournal();
}

void SheetSession::FlushJournal() { journal_->FlushNow(); }

void SheetSession::Begin() { begun_ = true; }

void SheetSession::KeepLock() {
  if (lockKeeper_) lockKeeper_();
}

void SheetSession::TellJournalFailure(const QString& reason) {
  // Told once per kind of failure, not at every flush.
  if (reason.toStdString() == journalFailureShown_) return;
  journalFailureShown_ = reason.toStdString();
  dialogs_.Message(journalFailureShown_, Dialogs::Style::Error);
}

std::optional<EditJournal::SheetFile> SheetSession::SavedSheetFile(int sheet) const {
  // What the store knows of the file lets typing start without hashing the text.
  if (!store_.BufferOnDisk(sheet)) return std::nullopt;
  const SheetStore::FileState& file = store_.fileState(sheet);
  return EditJournal::SheetFile{file.size, file.bytesHash};
}

EditJournal::SheetFileState SheetSession::SheetFileNow(int sheet) const {
  const SheetStore::FileState& file = store_.fileState(sheet);
  return EditJournal::SheetFileState{file.exists, file.size, file.bytesHash};
}

void SheetSession::ShowSheet(int sheet) {
  editor_.ShowKeptText(sheet, store_.bufferFileText(sheet));
  journal_->Follow(JournalPath(store_.folder().folder(), sheet, runId_), sheet, store_.BufferOnDisk(sheet),
                   SavedSheetFile(sheet), SheetFileNow(sheet));
}

void SheetSession::ShowCurrentAgain() {
  const int line = editor_.CaretLine();
  ShowSheet(store_.current());
  editor_.SetCaret(line, 1);
}

void SheetSession::SwitchTo(int sheet) {
  SaveAllSheets();
  store_.setCurrent(sheet);
  ShowSheet(sheet);
  NameEditor(sheet);
  emit currentChanged(sheet);
}

void SheetSession::ShowFileText(const std::string& path, const std::string& bytes) {
  // In pieces: a big file is not held a third time on the way in.
  editor_.ReplaceFileText(bytes);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return;
  const int sheet = store_.current();
  journal_->Follow(JournalPath(store_.folder().folder(), sheet, runId_), sheet, false,
                   EditJournal::SheetFile{bytes.size(), HashBytes(bytes), absolute.string()}, SheetFileNow(sheet));
}

std::vector<SheetStore::SaveFailure> SheetSession::SaveQuietly() {
  emit aboutToSave();
  store_.folder().EnsureExists();
  KeepLock();
  const int current = store_.current();
  const SheetStore::SaveResult result = store_.SaveAllEditorText(editor_.TextView());
  emit hintsChanged();
  // A journal goes only once its sheet is safely on disk.
  for (const int n : result.onDisk) {
    if (n == current)
      journal_->Saved(true, SavedSheetFile(n), SheetFileNow(n));
    else
      RemoveJournal(n);
  }
  // Another program changed the shown sheet and Kladdo did not: show its text.
  if (Contains(result.adopted, current)) ShowCurrentAgain();
  if (result.failures.empty()) {
    recovery_.RemoveOwn();
    spare_.RemoveOwn();
    editor_.MarkSaved();
  } else {
    // What could not be saved stays on disk at least as a recovery copy,
    // in the state folder when the data folder takes nothing more.
    keptCopies_.clear();
    for (const auto& f : result.failures) {
      if (recovery_.Write(f.sheet, store_.buffer(f.sheet)).ok())
        keptCopies_[f.sheet] = recovery_.PathFor(f.sheet);
      else if (spare_.Write(f.sheet, store_.buffer(f.sheet)).ok())
        keptCopies_[f.sheet] = spare_.PathFor(f.sheet);
      // Neither: the text stays in the program, and the failure is told.
    }
  }
  TellAboutConflicts(result.conflicts);
  WatchDataFolder();
  return result.failures;
}

bool SheetSession::SaveAllSheets() {
  const auto failures = SaveQuietly();
  ReportSaveFailures(failures);
  return failures.empty();
}

bool SheetSession::SaveBeforeClosing() {
  const auto failures = SaveQuietly();
  if (!failures.empty()) {
    std::string text = "Beim Speichern ist ein Fehler aufgetreten:\n";
    bool allKept = true;
    for (const auto& f : failures) {
      text += f.reason + "\n";
      const auto kept = keptCopies_.find(f.sheet);
      if (kept == keptCopies_.end()) {
        allKept = false;
        continue;
      }
      text += "Der Text von Datenblatt " + QuotedLetter(f.sheet) + " ist gesichert in\n" + kept->second +
              "\nund wird beim nächsten Start angeboten.\n";
    }
    text += allKept ? "\nTrotzdem beenden?"
                    : "\nTrotzdem beenden? Was nicht gespeichert werden konnte, geht dann verloren.";
    if (!dialogs_.Question("Achtung!", text, false)) return false;
  }
  // A copy of each sheet as Kladdo last saw it, for the next start.
  store_.RememberLastSeen();
  return true;
}

void SheetSession::SaveForShutdown() {
  SaveQuietly();
  store_.RememberLastSeen();
}

void SheetSession::ReportSaveFailures(const std::vector<SheetStore::SaveFailure>& failures) {
  if (failures.empty()) {
    failuresShown_.clear();  // a failure that comes back later is told again
    return;
  }
  // Each kind of failure is told when it first happens, not at every switch.
  bool news = false;
  for (const auto& f : failures) news = failuresShown_.insert(std::to_string(f.sheet) + f.reason).second || news;
  if (!news) return;
  std::string text = "Nicht alle Datenblätter konnten gespeichert werden:\n";
  for (const auto& f : failures) text += "Datenblatt " + SheetStore::Letter(f.sheet) + ": " + f.reason + "\n";
  text += "\nDer Text bleibt im Programm; beim nächsten Wechsel des Datenblatts wird erneut gespeichert.";
  dialogs_.Message(text, Dialogs::Style::Error);
}

void SheetSession::TellAboutConflicts(const std::vector<SheetStore::Conflict>& conflicts) {
  for (const auto& c : conflicts)
    dialogs_.Message("Datenblatt " + QuotedLetter(c.sheet) +
                     " wurde von einem anderen Programm geändert, während es auch in Kladdo geändert war.\n\n"
                     "Gespeichert ist jetzt der Text aus Kladdo. Der Text des anderen Programms liegt in\n" +
                     c.keptAt + "\nund unter \"Frühere Fassungen …\".");
}

Result SheetSession::KeepVersion(int sheet, const Lines& lines) { return history_.Keep(sheet, JoinLines(lines)).result; }

bool SheetSession::KeepBackupOrSay(const Lines& lines, const std::string& notDone, int sheet) {
  // The backup holds only the last replaced text; the history keeps them
  // all. Either failing stops the command, as every keep does.
  Result kept = KeepVersion(sheet ? sheet : store_.current(), lines);
  if (kept.ok()) kept = KeepBackup(store_.folder(), lines);
  if (kept.ok()) return true;
  // The program's own words first, then what did not happen and why.
  dialogs_.Message(Concat({"Konnte Datei nicht sichern.\n\n", kept.reason(), "\n\n", notDone}));
  return false;
}

void SheetSession::RemoveJournal(int sheet) {
  QFile::remove(QString::fromStdString(JournalPath(store_.folder().folder(), sheet, runId_)));
}

void SheetSession::UpdateSheetHints() {
  store_.UpdateSheetHints();
  emit hintsChanged();
}

void SheetSession::WatchDataFolder() {
  if (!folderWatcher_) {
    folderWatcher_ = new QFileSystemWatcher(this);
    connect(folderWatcher_, &QFileSystemWatcher::directoryChanged, this, &SheetSession::FolderChanged);
    connect(folderWatcher_, &QFileSystemWatcher::fileChanged, this, &SheetSession::FolderChanged);
  }
  // Files replaced by a rename drop out of the watch: add them again.
  QStringList wanted{QString::fromStdString(store_.folder().folder())};
  for (int n = 1; n <= SheetStore::kSheetCount; ++n) wanted << QString::fromStdString(store_.SheetFilePath(n));
  const QStringList watched = folderWatcher_->files() + folderWatcher_->directories();
  QStringList missing;
  for (const QString& path : wanted)
    if (!watched.contains(path) && QFile::exists(path)) missing << path;
  if (!missing.isEmpty()) folderWatcher_->addPaths(missing);
}

void SheetSession::FolderChanged() {
  // A sync tool writes in bursts (a sheet, then its journals and locks):
  // the check comes a moment after the first change, not after the last,
  // which would put off the new text as long as files keep coming.
  if (!foreignCheck_->isActive()) foreignCheck_->start();
}

void SheetSession::CheckForeignChanges() {
  if (!begun_) return;
  if (!QFileInfo::exists(QString::fromStdString(store_.folder().folder()))) {
    // The data folder was deleted: it comes back at once, with its lock, so
    // that a copy started now finds this one.
    store_.folder().EnsureExists();
    KeepLock();
  }
  TakeConflictCopies();
  const std::vector<int> taken = store_.TakeForeignChanges([this] { return editor_.GetLines(); });
  emit hintsChanged();
  // Nothing unsaved was in these sheets: a journal of them is stale now.
  for (const int n : taken) RemoveJournal(n);
  if (Contains(taken, store_.current())) ShowCurrentAgain();
  WatchDataFolder();
}

void SheetSession::TakeConflictCopies() {
  const ConflictCopiesTaken result =
      kladdo::TakeConflictCopies(store_.folder().folder(), store_.folder().settingsName(), history_);
  std::vector<int> told;
  for (const auto& t : result.taken) {
    if (Contains(told, t.sheet)) continue;  // one message per sheet
    told.push_back(t.sheet);
    dialogs_.Message("Datenblatt " + QuotedLetter(t.sheet) +
                     " wurde auf einem anderen Computer zur selben Zeit geändert wie hier. Das Sync-Programm hat "
                     "deshalb zwei Fassungen angelegt.\n\nIm Datenblatt steht die Fassung, die das Sync-Programm "
                     "behalten hat. Die andere liegt jetzt unter \"Frühere Fassungen …\" (im Menü der rechten "
                     "Maustaste), als Fassung vom " +
                     env_.now().toString(QStringLiteral("dd.MM.yyyy hh:mm")).toStdString() + ".");
  }
  for (const auto& f : result.failures) {
    if (!conflictFailuresShown_.insert(f.copyName + f.reason).second) continue;
    dialogs_.Message("Datenblatt " + QuotedLetter(f.sheet) + " wurde auf einem anderen Computer zur selben Zeit "
                     "geändert wie hier. Die andere Fassung in \"" + f.copyName +
                     "\" konnte nicht unter \"Frühere Fassungen …\" gesichert werden und bleibt deshalb, wo sie "
                     "ist: " + f.reason, Dialogs::Style::Error);
  }
}

}  // namespace kladdo
