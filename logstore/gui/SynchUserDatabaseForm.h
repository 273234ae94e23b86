#pragma once
// `TSynchUserDatabaseForm`, the "Synchronize User and Log DataBases" window:
// four buttons copy club members (of the club in "Club:", all when empty),
// QSL managers, locators and RDA districts from the reference database to the
// user database, or the other way while Ctrl is held (UserDatabaseSync.h),
// each in the wait window with a closing report. Main thread only.

#include <QDialog>

class QComboBox;
class QPushButton;
class TDataBaseModule;
class TSqlConnection;
struct TUserSyncResult;

class TSynchUserDatabaseForm : public QDialog {
public:
  explicit TSynchUserDatabaseForm(TDataBaseModule& Databases, QWidget* Parent = nullptr);

  QComboBox* ClubNameComboBox;
  QPushButton* ClubButton;
  QPushButton* ManagerButton;
  QPushButton* LocatorButton;
  QPushButton* RDAButton;

  // The four synchronisations; FromUser turns the direction round.
  void SynchronizeClubs(bool FromUser);
  void SynchronizeManagers(bool FromUser);
  void SynchronizeCallTable(const QString& Table, const QString& Column, bool FromUser);

private:
  TSqlConnection& Source(bool FromUser) const;
  TSqlConnection& Target(bool FromUser) const;
  void FillClubNames();

  TDataBaseModule& FDatabases;
};
