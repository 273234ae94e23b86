#pragma once
// The main window's commands of the log view's filter and sort and of the
// view templates: "Set filter" (its item and tool button checked while a
// filter is set), "Clear filter", "Expanded sort", "Advancend search",
// "Select view", the view list at start-up, and the filter window "Find".
// Zelqo3 calls RegisterFilterCommands once before the main block. Main
// thread only.

#include "ui/gui/MainForm.h"

void RegisterFilterCommands();
// Adds the menu items' commands to the main form's table.
void AddFilterCommands(TMenuCommands& Commands);
// "Clear filter": the log view shows every QSO again.
void ClearFiltrButtonClick();
// The main window's "Set filter" item shows whether a filter is set.
void ShowFilterState(bool Set);
// The view list at start-up ("Select view template:"); true on OK.
bool SelectViewTemplate(TMainForm& Form);
