#pragma once
// The main menu's contest and list exports: Cabrillo, EDI, text columns,
// Excel workbook and the QSL request. Each asks for the file, the set-up
// and the QSOs (the export dialog), then runs its writer over them. Main
// thread only.

#include <QString>

#include <functional>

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

// What the exports ask of higher layers; unset members answer false.
struct TExportCommandHooks {
  // The log grid shows country names instead of main prefixes.
  std::function<bool()> ShowCountryNames;
  // The log grid shows the QSLRequest marks anew.
  std::function<void()> RefreshLogView;
};
TExportCommandHooks& ExportCommandHooks();

void ExportCabrilloMenuClick(const TExportCommandContext& Context);
void ExportEDIMenuClick(const TExportCommandContext& Context);
void ExportTextMenuClick(const TExportCommandContext& Context);
void ExportExcelMenuClick(const TExportCommandContext& Context);
void QSLRequestMenuClick(const TExportCommandContext& Context);
