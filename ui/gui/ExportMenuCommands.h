#pragma once
// The main menu's log exchange: the ADIF, Cabrillo, Excel and text imports
// and the synchronisations with the online services, the ADIF, Cabrillo,
// EDI, text and Excel exports, "QSL request" and the log network's set-up;
// and the "Managers" window by name with what that window asks of the main
// form (the active call, the look-up date, the Via line, the database choice
// and the value input). Zelqo3 calls RegisterExportMenuCommands once before
// the main block. Main thread.

#include "ui/gui/MainForm.h"

// Adds the menu items' commands to the main form's table.
void AddExportMenuCommands(TMenuCommands& Commands);
void RegisterExportMenuCommands();
