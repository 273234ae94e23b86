#pragma once
// `TMainForm` of the country-table editor, "Country editor - User country
// file": the grid of countries, the current country's prefixes, the
// incremental search on the main prefix, and the menus and keys that open,
// save, edit, merge and rename. Registers "ReloadCTY_Message" and broadcasts
// it when destroyed, so the main program may reload its country tables.
// Asks before unsaved changes are discarded. Main thread only.

#include "tables/VolgaTable.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QLineEdit;
class QListWidget;
class QTableView;
class TEditRecordForm;
class THelpForm;
class TVolgaTableModel;
class TZagrForm;

class TMainForm : public QMainWindow {
public:
  explicit TMainForm(const QString& ProgramFolder);
  ~TMainForm() override;

  TVolgaTable CountyDataTable;
  QTableView* CountryGrid;
  QListWidget* PrefixListBox;
  QLineEdit* MainPrefixEdit;
  TEditRecordForm* EditRecordForm;
  TZagrForm* ZagrForm;

  QAction* OpenMenu;
  QAction* SaveMenu;
  QAction* SaveDistrictMenu;
  QAction* SaveAddonDataMenu;
  QAction* ExitMenu;
  QAction* EditCountryListMenu;
  QAction* AppendNewCountryMenu;
  QAction* DeleteRecordMenu;
  QAction* SynchWithCTYMenu;
  QAction* HelpMenu;

  // The file dialog's first choice: CountryData/country_user.dat.
  QString UserCountryFile() const;
  // Adds the countries of FileName to the table and makes it the current
  // file; a missing file is reported and nothing changes.
  bool OpenFile(const QString& FileName);
  // Writes the current file, keeping its previous version as ".bak".
  bool Save();
  bool Modified() const { return FModified; }
  const QString& CurrentFile() const { return FFileName; }
  // Makes FileName the file Save writes, without reading it (a user file
  // not made yet).
  void SetCurrentFile(const QString& FileName) { FFileName = FileName; }

  // The keys of the main window.
  void CopyFlagAndADIF();
  void PasteFlagAndADIF();
  void DeleteRecord();
  void MergeCtyFile(const QString& FileName);

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  void CreateMenus();
  void CreateShortcuts();
  void AskOpen();
  void AskSaveAs(int Options);
  void AskMerge();
  void ShowEditor(bool Append);
  void ShowHelp();
  void CurrentRowChanged(int Row);
  void ShowCurrentRecord();
  void SortByColumn(int Column);
  void Search(const QString& Text);
  void Changed();
  void ShowProblems(const QStringList& Problems);

  QString FProgramFolder;
  QString FFileName;
  // The lines of the opened files that are no record (comments, lines that
  // cannot be read), written back as they stand.
  QStringList FKeptLines;
  bool FModified = false;
  qint64 FCopiedFlag = 0;
  qint64 FCopiedADIF = 0;
  unsigned FReloadMessage = 0;
  TVolgaTableModel* FModel = nullptr;
  THelpForm* FHelpForm = nullptr;
};
