#pragma once
// `TClubsMemberForm`, "Clubs member": club member lists of the user
// database, their import from text files, the members of a club worked and
// confirmed in the open log, and the clubs of a call. Main thread.

#include "contest/ClubMembers.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTableWidget;
class TWkdCfmPeer;

class TClubsMemberForm : public QWidget {
  Q_OBJECT

public:
  explicit TClubsMemberForm(TWkdCfmPeer& Peer, QWidget* Owner = nullptr);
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

signals:
  // Escape left the members list: the main window's log filter goes, as
  // its "Clear filter" item does.
  void LogFilterClearRequested();
  // A cell editor of the members base opened: it wants the
  // layout-independent key filter of Mode (TLatinKeyMode).
  void CellEditorOpened(QWidget* Editor, int Mode);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

private:
  TWkdCfmPeer& FPeer;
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
  Q_OBJECT

public:
  explicit TEditMembersBaseForm(QWidget* Owner = nullptr);
  void OrderBy(int Column);
  // Moves to the first member whose call begins with Character.
  void JumpToCall(QChar Character);
  QTableWidget* Grid() const { return FGrid; }

signals:
  // A cell editor opened: it wants the layout-independent key filter of
  // Mode (TLatinKeyMode), so calls type in Latin capitals.
  void CellEditorOpened(QWidget* Editor, int Mode);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void CellEdited(int Row, int Column);
  void DeleteRow();

  QTableWidget* FGrid;
  bool FLoading = false;
};
