// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "In allen Blättern suchen": a small window beside the main window, not
// modal, with the search text, the choice "auch frühere Fassungen", the
// list of hits as they come and a status line. It shows; the search and
// the way to a hit belong to SearchAllCommand.
#include <QDialog>
#include <string>
#include <vector>

#include "search/SearchHit.h"
#include "search/SearchJob.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;

namespace kladdo {

class SearchHitList;

class SearchAllWindow : public QDialog {
  Q_OBJECT
 public:
  explicit SearchAllWindow(QWidget* parent);

  std::string text() const;  // UTF-8
  bool withVersions() const;

  // Shown and in front, the keyboard in the search field.
  void OpenWithFocus();
  // No search text: no hits, nothing to say.
  void ShowNothing();
  // A new search began: the list empties.
  void ShowRunning();
  void AddHits(const std::vector<SearchHit>& hits);
  void ShowOutcome(const SearchOutcome& outcome);

 signals:
  // The search text or the check box changed.
  void searchChanged();
  // Return or a double click on a hit; Return in the field takes the
  // hit chosen in the list, else the first.
  void hitChosen(const kladdo::SearchHit& hit);

 private:
  void ChooseRow(int row);
  void ChooseFromField();
  QString CountText() const;

  QLineEdit* field_;
  QCheckBox* versions_;
  QListView* list_;
  QLabel* status_;
  SearchHitList* hits_;
};

}  // namespace kladdo
