// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "In allen Blättern suchen …": opens the search window, starts a search
// of all sheets (and their versions) whenever its text changes, and goes to
// a chosen hit: the sheet shown through the normal switch, the caret on the
// hit, every hit marked as "Suchen" marks them; a hit in a version opens
// "Frühere Fassungen …" on that version.
#include <QObject>
#include <QPointer>
#include <string>

#include "search/SearchHit.h"
#include "search/SearchJob.h"

class QWidget;

namespace kladdo {

class EarlierVersions;
class SearchAllWindow;
class SearchWorker;
class SheetSession;
class TextEditor;

class SearchAllCommand : public QObject {
  Q_OBJECT
 public:
  // The window is made at first use, as a window of `mainWindow`, so that
  // it stays above it.
  SearchAllCommand(SheetSession& session, TextEditor& editor, EarlierVersions& versions, QWidget& mainWindow);
  ~SearchAllCommand() override;

  void Open();

 private:
  void Search();
  void Closed();
  // The main window in front, the keyboard in the text.
  void ShowText();
  void GoTo(const SearchHit& hit);
  SearchJob TakeJob(const std::string& text, bool withVersions) const;

  SheetSession& session_;
  TextEditor& editor_;
  EarlierVersions& versions_;
  QWidget& mainWindow_;
  SearchWorker* worker_;
  QPointer<SearchAllWindow> window_;
  std::string searched_;  // the text whose hits the list shows
};

}  // namespace kladdo
