#pragma once
// The main menu's commands for the log database, the open log, the settings,
// the radios, the digital engine, the country file, the backup archive, the
// program restart, the new-version check, the spot machine's set-up, the band
// review window and the about window. A command whose window or subsystem is
// not built is left out, so its item stays greyed. Main thread only.

#include "ui/gui/MainForm.h"

#include <QString>

class QMenu;
class QWidget;
class TLogDataModule;
class TQSOSave;
struct TUpdateContext;

// Adds these commands to the main form's table.
void AddMainMenuCommands(TMenuCommands& Commands);

// "New/Open log in database": asks for a log database (again after an error
// that the operator wants to retry) and opens the log selection on it.
void NewDataBaseMenuClick(TMainForm& Form);
// The set-up dialog of radio NumberRadio, modal; true when its settings were
// saved.
bool ShowRadioSetup(QWidget* Owner, int NumberRadio);
// The new-version check's view of the main form.
TUpdateContext UpdateContextOf(TMainForm& Form);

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
