#pragma once
// "Load program on start": the programs started with the log. The two
// options ("Link to View", "Close programs") and the table of the list file
// of the chosen place; the path column's button picks the program file.
// Closing writes the options and saves the table to the list file of the
// chosen place. Main thread.

#include "tables/VolgaTable.h"

#include <QDialog>

class QCheckBox;
class QTableView;
class TQZIniFile;
class TVolgaTableModel;

class TLoadProgramForm : public QDialog {
public:
  // MainIni holds the options; the list lies in ViewFolder or IniFolder.
  TLoadProgramForm(TQZIniFile* MainIni, const QString& ViewFolder, const QString& IniFolder, QWidget* Parent = nullptr);
  ~TLoadProgramForm() override;

  QString ListFile() const;
  TVolgaTable& Table() { return FTable; }
  QCheckBox* LinkToViewsCheckBox() const { return FLinkToViews; }
  QCheckBox* CloseOnExitCheckBox() const { return FCloseOnExit; }

  // Puts FileName into the current row's path (the path button's work).
  void SetCurrentProgramPath(const QString& FileName);
  void DeleteCurrentRow();

protected:
  void done(int Result) override;

private:
  void LoadList();
  void ChoosePath();

  TQZIniFile* FMainIni;
  const QString FViewFolder;
  const QString FIniFolder;
  TVolgaTable FTable;
  TVolgaTableModel* FModel = nullptr;
  QTableView* FGrid = nullptr;
  QCheckBox* FLinkToViews = nullptr;
  QCheckBox* FCloseOnExit = nullptr;
};
