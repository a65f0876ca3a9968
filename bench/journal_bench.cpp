// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping typing safe costs: a journal flush while typing at the end of
// a 50 MB sheet, a keystroke there with and without the journal, the change
// check before a save of ten 1 MB sheets, and the history on a save.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <cstdlib>

#include "history/SheetHistory.h"
#include "journal/EditJournal.h"
#include "journal/FileSyncer.h"
#include "platform/JournalRecorder.h"
#include "platform/TextEditor.h"
#include "sheets/SheetStore.h"

namespace {

std::string Sheet(std::size_t bytes, char tag) {
  std::string text;
  text.reserve(bytes + 64);
  for (int i = 0; text.size() < bytes; ++i) text += "Zeile " + std::to_string(i) + ' ' + tag + " etwas Text\r\n";
  return text;
}

// One key and its flush, as the journal sees typing at the end of 50 MB; the
// file refers to the saved sheet, so each flush appends a few bytes.
void BM_JournalFlushAtEnd50MB(benchmark::State& state) {
  QTemporaryDir dir;
  std::string text = Sheet(50'000'000, 'j');
  kladdo::FileSyncer syncer;
  kladdo::EditJournal journal([&text] { return std::string_view(text); }, &syncer);
  journal.Restart(dir.path().toStdString() + "/j.journal", 1, true);
  journal.BeforeEdit();  // the base (a hash of 50 MB) is taken once, before timing
  for (auto _ : state) {
    journal.BeforeEdit();
    text += 'x';
    journal.Inserting(text.size() - 1, "x");
    if (!journal.Flush().ok()) state.SkipWithError("flush failed");
  }
  syncer.Wait();
}
BENCHMARK(BM_JournalFlushAtEnd50MB)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// A keystroke at the end of 50 MB through the real editor, with and without
// the journal listening (arg 1: with, flushed at every key, its worst case).
void BM_KeystrokeAtEnd50MB(benchmark::State& state) {
  QTemporaryDir dir;
  kladdo::FileSyncer syncer;
  auto editor = std::make_unique<kladdo::TextEditor>();
  editor->resize(800, 600);
  editor->show();
  editor->SetText(kladdo::FileTextToEditorText(Sheet(50'000'000, 'k')));
  editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  kladdo::JournalRecorder* recorder = nullptr;
  if (state.range(0)) {
    recorder = new kladdo::JournalRecorder(*editor, &syncer);
    recorder->Follow(dir.path().toStdString() + "/j.journal", 1, true);
  }
  QCoreApplication::processEvents();
  for (auto _ : state) {
    QTest::sendKeyEvent(QTest::Click, editor.get(), Qt::Key_X, QStringLiteral("x"), Qt::NoModifier);
    QCoreApplication::processEvents();
    if (recorder) recorder->FlushNow();
    editor->viewport()->repaint();
  }
  editor.reset();
  syncer.Wait();
}
BENCHMARK(BM_KeystrokeAtEnd50MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

// The check before writing: ten 1 MB sheets, none changed by anyone.
void BM_SaveCheckTenSheets1MB(benchmark::State& state) {
  QTemporaryDir dir;
  kladdo::SheetStore store(kladdo::DataFolder(dir.path().toStdString(), "kladdo.ini"));
  for (int n = 1; n <= 10; ++n)
    if (!kladdo::WriteFileAtomic(store.SheetFilePath(n), Sheet(1'000'000, 'a' + n)).ok()) std::abort();
  store.LoadAll();
  const kladdo::Lines shown = store.buffer(1);
  for (auto _ : state) {
    const auto result = store.SaveAll(shown);
    if (result.onDisk.size() != 10) state.SkipWithError("something was written");
  }
}
BENCHMARK(BM_SaveCheckTenSheets1MB)->Unit(benchmark::kMillisecond)->Iterations(50);

// Keeping a 1 MB text as a version in a history of 10,000 versions (listing,
// pruning included).
void BM_KeepVersionIn10000(benchmark::State& state) {
  QTemporaryDir dir;
  QDateTime now = QDateTime::currentDateTime();
  kladdo::SheetHistory history(dir.path().toStdString(), [&now] { return now; });
  const std::string folder = history.folder();
  QDir().mkpath(QString::fromStdString(folder));
  for (int i = 0; i < 10000; ++i)
    if (!kladdo::WriteFileAtomic(folder + "/" + kladdo::VersionName(1 + i % 10, now.addSecs(-60 * i), 1), "v\r\n").ok())
      std::abort();
  const std::string text = Sheet(1'000'000, 'h');
  int i = 0;
  for (auto _ : state) {
    now = now.addSecs(1);
    ++i;
    if (!history.Keep(1 + i % 10, text + std::to_string(i)).ok()) std::abort();
  }
}
BENCHMARK(BM_KeepVersionIn10000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
