#pragma once
// The main menu's log exchange: the ADIF, Cabrillo, Excel and text imports
// and the synchronisations with the online services, the ADIF, Cabrillo,
// EDI, text and Excel exports, "QSL request" and the log network's set-up;
// and the "Managers" window by name, whose manager goes into the Via line,
// with the answers to what that window asks (the look-up date, the database
// choice and the value input), which the program hands it through the log
// store's questions. Zelqo3 calls RegisterExportMenuCommands once before the
// main block. Main thread.

#include "ui/gui/MainForm.h"

// Adds the menu items' commands to the main form's table.
void AddExportMenuCommands(TMenuCommands& Commands);
void RegisterExportMenuCommands();

// The "Managers" window, when open, looks the call up.
void PutCallInManagerForm(const QString& Call);
// Today while the QSO entry or the contest window owns the active call, else
// the date of the log's current QSO (whole day number).
double ManagerLookupDate();
// "Select Database and Table": any database file and any of its tables;
// false when none was chosen.
bool SelectBaseAndTable(QWidget* Parent, const QString& Filter, QString& BaseName, QString& TableName);
// The value input dialog; false when cancelled.
bool InputManagerValue(const QString& Prompt, const QString& Caption, QString& Text);
