// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps the user's text safe beyond the sheet files: the recovery offer
// after a crash, the history of earlier versions, and sheet files that
// another program changes while Kladdo runs.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>

#include "app/EditorEdits.h"
#include "app/MainWindow.h"
#include "journal/RecoveryOffers.h"
#include "platform/JournalRecorder.h"
#include "platform/TextEditor.h"
#include "sheets/FreeSheet.h"
#include "sync/ConflictCopies.h"

namespace kladdo {

namespace {

constexpr std::size_t kPreviewBytes = 1024 * 1024;

// "a" in quotes; built by appending, since GCC 12 warns falsely about
// chains of + on short strings here.
std::string QuotedLetter(int sheet) {
  std::string quoted(1, '"');
  quoted.append(SheetStore::Letter(sheet));
  quoted.append(1, '"');
  return quoted;
}

std::string RecoveryQuestion(const RecoveryOffer& offer) {
  const std::string when = offer.when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toStdString();
  const std::string sheet = QuotedLetter(offer.sheet);
  if (offer.asItStands && !offer.wholeText.empty())
    return "Kladdo wurde zuletzt nicht ordentlich beendet.\n\nFür Datenblatt " + sheet + " gibt es Text vom " + when +
           ", der nicht mehr gespeichert wurde. Das Datenblatt wurde inzwischen anderswo geändert; dieser Text "
           "bleibt.\n\nSoll der damals getippte Text am Ende des Datenblatts angefügt werden? Das ganze Datenblatt, "
           "wie es damals war, kommt dann unter \"Frühere Fassungen …\".\n\n\"Nein\" behält den Text für später.";
  if (offer.asItStands)
    return "Kladdo wurde zuletzt nicht ordentlich beendet.\n\nFür Datenblatt " + sheet + " gibt es Text vom " + when +
           ", der nicht mehr gespeichert wurde. Das Datenblatt wurde inzwischen anderswo geändert; deshalb gibt es "
           "nur den damals getippten Text, ohne seinen Zusammenhang.\n\nSoll er am Ende des Datenblatts angefügt "
           "werden?\n\n\"Nein\" behält den Text für später.";
  return "Kladdo wurde zuletzt nicht ordentlich beendet.\n\nFür Datenblatt " + sheet + " gibt es Text vom " + when +
         ", der nicht mehr gespeichert wurde.\n\nSoll er wiederhergestellt werden? "
         "Der bisherige Text des Datenblatts kommt dann in die Sicherung (\"Versehentlich überschriebene Datei "
         "wieder zeigen\") und unter \"Frühere Fassungen …\".\n\n\"Nein\" behält den Text für später.";
}

bool Contains(const std::vector<int>& sheets, int sheet) {
  return std::find(sheets.begin(), sheets.end(), sheet) != sheets.end();
}

}  // namespace

void MainWindow::OfferRecovery() {
  std::vector<RecoveryOffer> offers = CollectRecoveryOffers(store_.folder().folder(), runId_, store_, &history_);
  for (auto& spare : CollectRecoveryOffers(spare_.folder(), runId_, store_, &history_)) offers.push_back(std::move(spare));
  for (const RecoveryOffer& offer : offers) {
    const bool shown = offer.sheet == store_.current();
    const Lines before = shown ? SynEdit1->GetLines() : store_.buffer(offer.sheet);
    Lines recovered = SplitEditorLines(offer.text);
    if (!offer.asItStands && recovered == before) {
      // An earlier offer brought this very text back already.
      for (const std::string& file : offer.files) QFile::remove(QString::fromStdString(file));
      continue;
    }
    if (!dialogs_->Question("Wiederherstellung", RecoveryQuestion(offer))) continue;
    if (offer.asItStands) {
      // The whole text as it was, beside the sheet as it stands now.
      if (!offer.wholeText.empty() &&
          !KeepVersion(offer.sheet, SplitEditorLines(offer.wholeText))) {
        dialogs_->Message("Der damalige Text von Datenblatt " + QuotedLetter(offer.sheet) +
                              " konnte nicht unter \"Frühere Fassungen …\" gesichert werden; er wird beim nächsten "
                              "Start wieder angeboten.",
                          Dialogs::Style::Error);
        continue;
      }
      // Nothing of the sheet is replaced: the typed text goes below it.
      Lines joined = before;
      joined.insert(joined.end(), recovered.begin(), recovered.end());
      recovered = std::move(joined);
    } else if (!IsBlank(before) && before != recovered && !KeepBackupOrSay(before,
                                                                    "Der Text wurde deshalb nicht wiederhergestellt; "
                                                                    "er wird beim nächsten Start wieder angeboten.",
                                                                    offer.sheet)) {
      continue;
    }
    if (shown)
      SynEdit1->SetLines(recovered);
    else
      store_.setBuffer(offer.sheet, recovered);
    if (SaveAllSheets())
      for (const std::string& file : offer.files) QFile::remove(QString::fromStdString(file));
  }
}

void MainWindow::WatchDataFolder() {
  if (!folderWatcher_) {
    folderWatcher_ = new QFileSystemWatcher(this);
    connect(folderWatcher_, &QFileSystemWatcher::directoryChanged, this, &MainWindow::FolderChanged);
    connect(folderWatcher_, &QFileSystemWatcher::fileChanged, this, &MainWindow::FolderChanged);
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

void MainWindow::FolderChanged() {
  // A sync tool writes in bursts (a sheet, then its journals and locks):
  // the check comes a moment after the first change, not after the last,
  // which would put off the new text as long as files keep coming.
  if (!foreignCheck_->isActive()) foreignCheck_->start();
}

void MainWindow::CheckForeignChanges() {
  if (firstPaint_) return;
  if (!QFileInfo::exists(QString::fromStdString(store_.folder().folder()))) {
    // The data folder was deleted: it comes back at once, with its lock, so
    // that a copy started now finds this one.
    store_.folder().EnsureExists();
    if (lockKeeper_) lockKeeper_();
  }
  TakeConflictCopies();
  const int current = store_.current();
  const std::vector<int> taken = store_.TakeForeignChanges([this] { return SynEdit1->GetLines(); });
  ApplyHints();
  for (const int n : taken) {
    // Nothing unsaved was in these sheets: a journal of them is stale now.
    QFile::remove(QString::fromStdString(JournalPath(store_.folder().folder(), n, runId_)));
  }
  if (Contains(taken, current)) {
    const int line = SynEdit1->CaretLine();
    ShowSheet(current);
    SynEdit1->SetCaret(line, 1);
  }
  WatchDataFolder();
}

void MainWindow::TakeConflictCopies() {
  const ConflictCopiesTaken result =
      kladdo::TakeConflictCopies(store_.folder().folder(), store_.folder().settingsName(), history_);
  std::vector<int> told;
  for (const auto& t : result.taken) {
    if (Contains(told, t.sheet)) continue;  // one message per sheet
    told.push_back(t.sheet);
    dialogs_->Message("Datenblatt " + QuotedLetter(t.sheet) +
                      " wurde auf einem anderen Computer zur selben Zeit geändert wie hier. Das Sync-Programm hat "
                      "deshalb zwei Fassungen angelegt.\n\nIm Datenblatt steht die Fassung, die das Sync-Programm "
                      "behalten hat. Die andere liegt jetzt unter \"Frühere Fassungen …\" (im Menü der rechten "
                      "Maustaste), als Fassung vom " +
                      env_.now().toString(QStringLiteral("dd.MM.yyyy hh:mm")).toStdString() + ".");
  }
  for (const auto& f : result.failures) {
    if (!conflictFailuresShown_.insert(f.copyName + f.reason).second) continue;
    dialogs_->Message("Datenblatt " + QuotedLetter(f.sheet) + " wurde auf einem anderen Computer zur selben Zeit "
                      "geändert wie hier. Die andere Fassung in \"" + f.copyName +
                      "\" konnte nicht unter \"Frühere Fassungen …\" gesichert werden und bleibt deshalb, wo sie "
                      "ist: " + f.reason, Dialogs::Style::Error);
  }
}

void MainWindow::TellAboutConflicts(const std::vector<SheetStore::Conflict>& conflicts) {
  for (const auto& c : conflicts)
    dialogs_->Message("Datenblatt " + QuotedLetter(c.sheet) +
                      " wurde von einem anderen Programm geändert, während es auch in Kladdo geändert war.\n\n"
                      "Gespeichert ist jetzt der Text aus Kladdo. Der Text des anderen Programms liegt in\n" +
                      c.keptAt + "\nund unter \"Frühere Fassungen …\".");
}

bool MainWindow::KeepVersion(int sheet, const Lines& lines) {
  return history_.Keep(sheet, JoinLines(lines)).error.empty();
}

void MainWindow::MI_fassungenClick() {
  const int sheet = store_.current();
  const std::vector<HistoryVersion> versions = history_.List(sheet);
  const std::string letter = QuotedLetter(sheet);
  if (versions.empty()) {
    dialogs_->Message("Für Datenblatt " + letter + " gibt es noch keine früheren Fassungen.");
    return;
  }
  std::vector<Dialogs::VersionRow> rows;
  for (const HistoryVersion& v : versions)
    rows.push_back({v.time.toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss")).toStdString(), VersionFirstLine(v.path),
                    SizeText(v.size)});
  const auto chosen = dialogs_->ChooseVersion("Frühere Fassungen von Datenblatt " + letter, rows, [&](std::size_t i) {
    std::string bytes, error;
    if (!ReadFileBytes(versions[i].path, bytes, error)) return error;
    if (bytes.size() > kPreviewBytes) bytes.resize(kPreviewBytes);
    return FileTextToEditorText(bytes);
  });
  if (!chosen || *chosen >= versions.size()) return;
  std::string bytes, error;
  if (!ReadFileBytes(versions[*chosen].path, bytes, error)) {
    dialogs_->Message(error, Dialogs::Style::Error);
    return;
  }
  // The text shown now becomes a version itself, so this can be undone
  // even after the editor's undo is gone.
  const Lines shown = SynEdit1->GetLines();
  if (!IsBlank(shown) && !KeepVersion(sheet, shown)) {
    dialogs_->Message("Der jetzige Text konnte nicht als frühere Fassung gesichert werden; die gewählte Fassung "
                      "wurde deshalb nicht zurückgeholt.",
                      Dialogs::Style::Error);
    return;
  }
  ReplaceAllLines(*SynEdit1, SplitLines(bytes));
}

}  // namespace kladdo
