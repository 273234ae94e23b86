#pragma once
// The main menu's contest and list exports: Cabrillo, EDI, text columns,
// Excel workbook and the QSL request. Each asks for the file, the set-up
// and the QSOs (the export dialog), then runs its writer over them. Main
// thread only. The Excel export writes country names where the module's
// questions say the log grid shows them.

#include <QString>

class QWidget;
class TLogDataModule;
class TQZIniFile;

// What the commands need of the main form.
struct TExportCommandContext {
  TLogDataModule& Module;
  QString ProgramFolder;  // DATA/ContestCabrillo.dat
  QString DataFolder;     // INI/EDI.ini, Forms/
  QString& LastFolder;    // the main form's last-used folder
  TQZIniFile* MainIni;    // ConvertToTxt/DateFormat
  QWidget* Parent;
};

void ExportCabrilloMenuClick(const TExportCommandContext& Context);
void ExportEDIMenuClick(const TExportCommandContext& Context);
void ExportTextMenuClick(const TExportCommandContext& Context);
void ExportExcelMenuClick(const TExportCommandContext& Context);
void QSLRequestMenuClick(const TExportCommandContext& Context);
