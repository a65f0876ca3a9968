// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/SearchAllCommand.h"

#include <array>
#include <memory>
#include <string_view>

#include "commands/EarlierVersions.h"
#include "platform/CaselessPattern.h"
#include "platform/SearchAllWindow.h"
#include "platform/TextEditor.h"
#include "search/SearchWorker.h"
#include "session/SheetSession.h"

namespace kladdo {

SearchAllCommand::SearchAllCommand(SheetSession& session, TextEditor& editor, EarlierVersions& versions,
                                   QWidget& mainWindow)
    : session_(session),
      editor_(editor),
      versions_(versions),
      mainWindow_(mainWindow),
      worker_(new SearchWorker(this)) {}

// The window goes first: it belongs to the main window, which outlives this.
SearchAllCommand::~SearchAllCommand() { delete window_; }

void SearchAllCommand::Open() {
  if (!window_) {
    window_ = new SearchAllWindow(&mainWindow_);
    connect(window_, &SearchAllWindow::searchChanged, this, &SearchAllCommand::Search);
    connect(window_, &SearchAllWindow::hitChosen, this, &SearchAllCommand::GoTo);
    // Closed (Escape too): the search stops, the keyboard is back in the text.
    connect(window_, &QDialog::finished, this, &SearchAllCommand::Closed);
    connect(worker_, &SearchWorker::hitsFound, window_, &SearchAllWindow::AddHits);
    connect(worker_, &SearchWorker::finished, window_, &SearchAllWindow::ShowOutcome);
  }
  // Back after a while: the sheets may have changed.
  const bool wasOpen = window_->isVisible();
  window_->OpenWithFocus();
  if (!wasOpen) Search();
}

void SearchAllCommand::Closed() {
  worker_->Stop();
  ShowText();
}

void SearchAllCommand::ShowText() {
  mainWindow_.activateWindow();
  editor_.setFocus();
}

void SearchAllCommand::Search() {
  searched_ = window_->text();
  if (searched_.empty()) {
    worker_->Stop();
    window_->ShowNothing();
    return;
  }
  window_->ShowRunning();
  worker_->Start(TakeJob(searched_, window_->withVersions()));
}

SearchJob SearchAllCommand::TakeJob(const std::string& text, bool withVersions) const {
  SearchJob job;
  job.text = text;
  // The same rules as "Suchen" (Ctrl+F), which marks with this pattern.
  job.find = [pattern = std::make_shared<const CaselessPattern>(text)](std::string_view t) {
    return pattern->FindAll(t);
  };
  job.shownSheet = session_.current();
  std::array<std::string_view, SheetStore::kSheetCount> texts;
  for (int n = 1; n <= SheetStore::kSheetCount; ++n)
    texts[static_cast<std::size_t>(n - 1)] =
        n == job.shownSheet ? editor_.TextView() : std::string_view(session_.store().bufferFileText(n));
  job.TakeSheets(texts);
  if (withVersions) {
    job.versionFolder = session_.history().folder();
    for (const HistoryVersion& v : session_.history().ListAll())
      job.versions.push_back({v.path.substr(v.path.rfind('/') + 1), v.sheet, v.time, v.counter});
    job.versionLimit = ReadLimit();
  }
  return job;
}

void SearchAllCommand::GoTo(const SearchHit& hit) {
  // As a sheet button does: everything saved, then the sheet shown.
  if (hit.sheet != session_.current()) session_.SwitchTo(hit.sheet);
  if (hit.inVersion()) {
    versions_.Choose(hit.versionPath);
    return;
  }
  // The nearest line there is when the text lost lines since the search.
  editor_.SetCaretAtByte(hit.line, hit.byteInLine);
  editor_.HighlightAll(searched_);
  ShowText();
}

}  // namespace kladdo
