// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/EarlierVersions.h"

#include <optional>

#include "commands/EditorEdits.h"
#include "platform/TextEditor.h"
#include "session/SheetSession.h"

namespace kladdo {

namespace {
// A preview shows the start of a version; a huge one is not read whole.
constexpr std::size_t kPreviewBytes = 1024 * 1024;
}  // namespace

EarlierVersions::EarlierVersions(Dialogs& dialogs, SheetSession& session, TextEditor& editor)
    : dialogs_(dialogs), session_(session), editor_(editor) {}

void EarlierVersions::Choose(const std::string& selectedPath) {
  const int sheet = session_.current();
  const std::vector<HistoryVersion> versions = session_.history().List(sheet);
  const std::string letter = QuotedLetter(sheet);
  if (versions.empty()) {
    dialogs_.Message("Für Datenblatt " + letter + " gibt es noch keine früheren Fassungen.");
    return;
  }
  std::vector<Dialogs::VersionRow> rows;
  std::optional<std::size_t> selected;
  for (const HistoryVersion& v : versions) {
    if (v.path == selectedPath) selected = rows.size();
    rows.push_back({v.time.toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss")).toStdString(), VersionFirstLine(v.path),
                    SizeText(v.size)});
  }
  const auto preview = [&](std::size_t i) {
    std::string bytes;
    if (const Result read = ReadFileBytes(versions[i].path, bytes); !read.ok()) return read.reason();
    if (bytes.size() > kPreviewBytes) bytes.resize(kPreviewBytes);
    return FileTextToEditorText(bytes);
  };
  // A hit of the search may name a version that is gone since (pruned, or
  // removed by another program).
  if (!selectedPath.empty() && !selected)
    dialogs_.Message("Diese Fassung gibt es nicht mehr im Verlauf. Die Liste zeigt die übrigen Fassungen von "
                     "Datenblatt " + letter + ".");
  const std::string title = "Frühere Fassungen von Datenblatt " + letter;
  const auto chosen = dialogs_.ChooseVersionAt(title, rows, preview, selected.value_or(0));
  if (!chosen || *chosen >= versions.size()) return;
  std::string bytes;
  if (const Result read = ReadFileBytes(versions[*chosen].path, bytes); !read.ok()) {
    dialogs_.Message(read.reason(), Dialogs::Style::Error);
    return;
  }
  // The text shown now becomes a version itself, so this can be undone
  // even after the editor's undo is gone.
  const Lines shown = editor_.GetLines();
  if (const Result kept = IsBlank(shown) ? Result() : session_.KeepVersion(sheet, shown); !kept.ok()) {
    dialogs_.Message("Der jetzige Text konnte nicht als frühere Fassung gesichert werden; die gewählte Fassung "
                     "wurde deshalb nicht zurückgeholt.\n\n" + kept.reason(),
                     Dialogs::Style::Error);
    return;
  }
  ReplaceAllLines(editor_, SplitLines(bytes));
}

}  // namespace kladdo
