#pragma once
// The main window's commands of the station profiles and the log tools:
// "Create/edit profile", "Synchronize" (the window "Synh"), "Correct log
// data", "Synchronize User and Log DataBases" and "Load program on start"
// (the programs started with the log), and the windows of the QSO
// pictures and of the own-station data of a QSO, which open by class name.
// Zelqo3 calls RegisterProfileCommands once before the main block. Main
// thread only.

#include "ui/gui/MainForm.h"

void RegisterProfileCommands();
// Adds the menu items' commands to the main form's table.
void AddProfileCommands(TMenuCommands& Commands);
