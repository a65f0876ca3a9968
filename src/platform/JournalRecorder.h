// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands every change of the editor's text to the edit journal and writes the
// journal out: at the latest a second after a change while typing goes on,
// and a quarter second after typing stops.
#include <QObject>
#include <QTimer>

#include <memory>
#include <string>

#include "journal/EditJournal.h"

namespace kladdo {

class FileSyncer;
class TextEditor;

class JournalRecorder : public QObject {
  Q_OBJECT
 public:
  static constexpr int kIdleMs = 250;
  static constexpr int kLongestWaitMs = 1000;

  JournalRecorder(TextEditor& editor, FileSyncer* syncer);
  ~JournalRecorder() override;

  // The editor now shows `sheet`; its edits go to `path`. `sheetFile` is
  // the sheet file as Kladdo knows it now.
  void Follow(const std::string& path, int sheet, bool textIsSheetFile,
              std::optional<EditJournal::SheetFile> file = std::nullopt,
              std::optional<EditJournal::SheetFileState> sheetFile = std::nullopt);
  // The shown sheet was saved: its journal goes.
  void Saved(bool textIsSheetFile, std::optional<EditJournal::SheetFile> file = std::nullopt,
             std::optional<EditJournal::SheetFileState> sheetFile = std::nullopt);
  void Stop();
  // Writes what is pending now.
  void FlushNow();

  const EditJournal& journal() const { return *journal_; }

 signals:
  // Writing the journal failed; the text (German) says why.
  void failed(const QString& reason);

 private:
  void OnModified(int position, int type, const char* text, int length);
  void OnTextReplaced();
  void TakeInsertion();

  TextEditor& editor_;
  std::unique_ptr<EditJournal> journal_;
  long insertAt_ = 0;
  long insertLength_ = 0;
  bool takeQueued_ = false;
  QTimer idle_;
  QTimer longest_;
};

}  // namespace kladdo
