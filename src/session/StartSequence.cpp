// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/StartSequence.h"

#include <QFile>
#include <QFileInfo>

#include "journal/RecoveryOffers.h"
#include "platform/TextEditor.h"
#include "session/SheetSession.h"
#include "sheets/Concat.h"
#include "sheets/FreeSheet.h"
#include "sheets/OtherFolders.h"

namespace kladdo {

namespace {

// Picks the wording by the kind of offer, and the first test is the narrower one: swapped with the
// second, it would never be reached. Each wording promises what OfferRecovery then does on yes
// (append below the sheet, or replace it after a backup), so the two must change together.
std::string RecoveryQuestion(const RecoveryOffer& offer) {
  const std::string when = offer.when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toStdString();
  const std::string sheet = QuotedLetter(offer.sheet);
  if (offer.asItStands && !offer.wholeText.empty())
    return "Kladdo wurde zuletzt nicht ordentlich beendet.\n\nFür Datenblatt " + sheet + " gibt es Text vom " + when +
           ", der nicht mehr gespeichert wurde. Das Datenblatt wurde inzwischen anderswo geändert; dieser Text "
           "bleibt.\n\nSoll der damals getippte Text am Ende des Datenblatts angefügt werden? Das ganze Datenblatt, "
           "wie es damals war, kommt dann unter \"Frühere Fassungen …\".\n\n\"Nein\" behält den Text für später.";
  // Here wholeText is empty, so no earlier version is promised; OfferRecovery keeps none in this
  // case either.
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

// A file that can't be removed is passed over silently, so call this only when its text is no
// longer needed from there.
void RemoveFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) QFile::remove(QString::fromStdString(file));
}

}  // namespace

// Holds references only: all four objects must outlive this one.
StartSequence::StartSequence(const Environment& env, Dialogs& dialogs, SheetSession& session, TextEditor& editor)
    : env_(env), dialogs_(dialogs), session_(session), editor_(editor) {}

// Built from the program's own path, not the working directory. Nothing here checks that the
// folder exists; the callers do.
std::string StartSequence::PortableFolder() const {
  const QFileInfo exe(QString::fromStdString(env_.executablePath));
  return exe.absolutePath().toStdString() + "/" + DataFolder::kFolderName;
}

void StartSequence::LoadSheets() {
  SheetStore& store = session_.store();
  RemoveInterruptedWrites(store.folder().folder());
  // The user's own sheets beside the program, on a medium Kladdo cannot
  // write: they move along into the folder it writes to.
  if (store.folder().isFallback() && QFileInfo(QString::fromStdString(PortableFolder())).isDir()) {
    // Must come before LoadAll, so that the copied sheets are the ones read. The list is kept for
    // TellAboutFallbackFolder, which runs later.
    takenOver_ = TakeOverSheets(PortableFolder(), store, session_.history().Keeper());
  }
  store.LoadAll();
  session_.ShowSheet(1);
  session_.UpdateSheetHints();
}

// Shows at most one message per call, and needs LoadSheets to have run, since that fills
// takenOver_.
void StartSequence::TellAboutFallbackFolder() {
  const SheetStore& store = session_.store();
  const QString portable = QString::fromStdString(PortableFolder());
  const QFileInfo exe(QString::fromStdString(env_.executablePath));
  if (!store.folder().isFallback()) {
    // Beside the program again: newer sheets may wait in the user's folder.
    const std::string user = env_.dataHome + "/kladdo/" + DataFolder::kFolderName;
    const std::vector<int> newer = NewerSheetsIn(user, store);
    if (!newer.empty())
      dialogs_.Message("In \"" + user + "\" liegen neuere Fassungen der Datenblätter " + QuotedLetters(newer) +
                       " als hier in \"" + store.folder().folder() +
                       "\".\nKladdo zeigt die Datenblätter von hier; die neueren Texte können Sie dort öffnen.");
    return;
  }
  // A system-wide install has no folder beside it: nothing to tell then.
  if (!QFileInfo::exists(portable)) return;
  if (IsBuildTree(exe.absolutePath().toStdString())) {
    // Sheets of an earlier start from the build folder: say once where they are.
    if (QFileInfo::exists(QString::fromStdString(store.SheetFilePath(1)))) return;
    // Reached only while the folder in use has no file for sheet 1; once one is there, later
    // starts stay silent.
    dialogs_.Message("Kladdo läuft aus seinem Build-Ordner und speichert die Datenblätter deshalb in \"" +
                     store.folder().folder() + "\", wo ein neuer Build sie nicht löscht.\nDatenblätter eines "
                     "früheren Starts liegen noch in \"" + portable.toStdString() + "\".");
    return;
  }
  // Something exists at this path, but a plain file of that name is possible too. LoadSheets takes
  // over from a directory only, so takenOver_ is then empty.
  const bool isDir = QFileInfo(portable).isDir();
  std::string what = Concat({isDir ? "Der Ordner \"" : "\"", portable.toStdString(),
                             isDir ? "\" kann nicht beschrieben werden." : "\" ist eine Datei, kein Ordner."});
  what += "\nDie Datenblätter werden deshalb in \"" + store.folder().folder() + "\" gespeichert.";
  if (!takenOver_.empty())
    what += "\n\nDie Datenblätter " + QuotedLetters(takenOver_) + " wurden von dort hierher kopiert; was sie hier "
            "ersetzt haben, liegt unter \"Frühere Fassungen …\".";
  dialogs_.Message(what);
}

// Handles each offer on its own. Its files go only when the text is already in the sheet or has
// been saved; every other way out leaves them for a later start.
void StartSequence::OfferRecovery() {
  SheetStore& store = session_.store();
  std::vector<RecoveryOffer> offers =
      CollectRecoveryOffers(store.folder().folder(), session_.runId(), store, &session_.history());
  // The spare copies join at the end, so offers from the data folder are asked about first.
  for (auto& spare : CollectRecoveryOffers(session_.stateFolder(), session_.runId(), store, &session_.history()))
    offers.push_back(std::move(spare));
  for (const RecoveryOffer& offer : offers) {
    // The shown sheet's latest text is in the editor, the others' in the store. Read afresh for
    // each offer, so a second offer for the same sheet builds on what the first one brought back.
    const bool shown = offer.sheet == store.current();
    const Lines before = shown ? editor_.GetLines() : store.buffer(offer.sheet);
    Lines recovered = SplitEditorLines(offer.text);
    // Not for asItStands: there the text is only the typed part, so comparing it with the whole
    // sheet proves nothing.
    if (!offer.asItStands && recovered == before) {
      // An earlier offer brought this very text back already.
      RemoveFiles(offer.files);
      continue;
    }
    if (!dialogs_.Question("Wiederherstellung", RecoveryQuestion(offer))) continue;
    if (offer.asItStands) {
      // The whole text as it was, beside the sheet as it stands now.
      const Result kept =
          offer.wholeText.empty() ? Result() : session_.KeepVersion(offer.sheet, SplitEditorLines(offer.wholeText));
      // With no whole text, the default Result has to count as ok. Checked before the sheet is
      // touched, so a failure changes nothing.
      if (!kept.ok()) {
        dialogs_.Message("Der damalige Text von Datenblatt " + QuotedLetter(offer.sheet) +
                             " konnte nicht unter \"Frühere Fassungen …\" gesichert werden; er wird beim nächsten "
                             "Start wieder angeboten.\n\n" + kept.reason(),
                         Dialogs::Style::Error);
        continue;
      }
      // Nothing of the sheet is replaced: the typed text goes below it.
      Lines joined = before;
      // A sheet of lines x, y and typed text z become x, y, z.
      joined.insert(joined.end(), recovered.begin(), recovered.end());
      recovered = std::move(joined);
    } else if (!IsBlank(before) && before != recovered &&
               !session_.KeepBackupOrSay(before,
                                         "Der Text wurde deshalb nicht wiederhergestellt; er wird beim nächsten "
                                         "Start wieder angeboten.",
                                         offer.sheet)) {
      // KeepBackupOrSay has already told the user, and the sheet is unchanged. A blank sheet skips
      // the backup, having nothing to lose.
      continue;
    }
    // Written back to where it was read: saving stores the editor into the current sheet, so the
    // shown sheet's text set only in the store would be overwritten.
    if (shown)
      editor_.SetLines(recovered);
    else
      store.setBuffer(offer.sheet, recovered);
    // Saved within the loop, so each offer's files outlast its text's way to disk. When saving
    // fails they stay, though the sheet already holds the text.
    if (session_.SaveAllSheets()) RemoveFiles(offer.files);
  }
}

}  // namespace kladdo
