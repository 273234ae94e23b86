#pragma once
// The main menu's commands for the log database, the open log, the settings,
// the radios, the digital engine, the country file, the backup archive, the
// program restart and the about window, registered into
// MainFormHooks().MenuCommands. A command
// whose window or subsystem is not built is not registered, so its item
// stays greyed. Zelqo3 calls RegisterMainMenuCommands after the other
// subsystems registered their hooks and windows. Main thread only.

#include <QString>

class QMenu;
class QWidget;
class TLogDataModule;
class TMainForm;
class TQSOSave;

void RegisterMainMenuCommands();

// ---- Parts the tests drive

// Asks for a log database file (OK/Cancel, then a file dialog in the data
// folder's Log/) and creates it when it does not exist; empty when cancelled
// or the creation failed (shown).
QString SelectOrCreateLogDatabase(const QString& DataFolder, QWidget* Parent);
// Rebuilds the quick log switch menu: one checkable item per log of the
// open database (never Bands, Modes nor the "_DXCCStat" tables), the open
// log checked; choosing one makes it the open log.
void FillLogsPopupMenu(QMenu& Menu, TLogDataModule& Module);
// "Clear log": after two Yes answers every QSO of the open log is deleted.
// True when the log was cleared.
bool ClearLog(TQSOSave& Save);
// The country-file update from the menu (FromMenu) or at start-up, with its
// boxes; from the menu a Yes to the reload question restarts the program.
void CTYUpdate(TMainForm& Form, bool FromMenu);
// The checks of the items whose state lives in the settings; set once the
// start-up is done, when the hot keys are loaded.
void CheckSettingItems(TMainForm& Form);
// Writes the backup archive now; its file, or empty when it failed (shown).
QString ArchiveCreate(TMainForm& Form);
// Starts the restarter with this program's command line and closes the main
// window when it started.
void RestartProgram(TMainForm& Form);
// Brings the radio items of the main menu up to date: display names of the
// connection types from each radio's settings file and the check of each
// radio's type.
void SetRadioMenu(TMainForm& Form);
