#pragma once
// `TClubsMemberForm`, "Clubs member": club member lists of the user
// database, their import from text files, the members of a club worked and
// confirmed in the open log, and the clubs of a call. Main thread.

#include "contest/ClubMembers.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTableWidget;

// What the clubs window asks of the program; the start-up code fills it.
struct TClubsMemberHooks {
  // Puts the layout-independent key filter of Mode (TLatinKeyMode) on an
  // editor. Unset: keys pass as typed.
  std::function<void(QWidget* Editor, int Mode)> InstallLatinKeyFilter;
  // Clears the main window's log filter, as its "Clear filter" item does.
  std::function<void()> ClearLogFilter;
};
TClubsMemberHooks& ClubsMemberHooks();

class TClubsMemberForm : public QWidget {
public:
  explicit TClubsMemberForm(QWidget* Owner = nullptr);
  ~TClubsMemberForm() override;

  // Imports FileName in Layout 0-7, reporting the number of added members.
  void ImportFile(const QString& FileName, int Layout);
  void ShowClubMembers();
  void DeleteClub();
  void FindClubs();
  void SetClub(const QString& Club);
  void SetCall(const QString& Call);
  QListWidget* CallsListBox() const { return FCallsListBox; }
  QString WkdMembers() const;
  QString CfmMembers() const;
  QTableWidget* ClubsGrid() const { return FClubsGrid; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

private:
  void FillClubNames();
  void SaveToFile();

  QComboBox* FClubNameEdit;
  QListWidget* FCallsListBox;
  QLabel* FWkdMembersLabel;
  QLabel* FCfmMembersLabel;
  QGroupBox* FFindClubsGroupBox;
  QLineEdit* FCallEdit;
  QTableWidget* FClubsGrid;
  QMenu* FMenu;
};

// "Edit members base": the ClubMembers table of the reference database in an
// editable grid ordered by a column.
class TEditMembersBaseForm : public QWidget {
public:
  explicit TEditMembersBaseForm(QWidget* Owner = nullptr);
  void OrderBy(int Column);
  // Moves to the first member whose call begins with Character.
  void JumpToCall(QChar Character);
  QTableWidget* Grid() const { return FGrid; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void CellEdited(int Row, int Column);
  void DeleteRow();

  QTableWidget* FGrid;
  bool FLoading = false;
};

void RegisterClubsMemberForm();
