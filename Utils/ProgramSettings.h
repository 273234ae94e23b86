#pragma once
// The program-wide settings stores and the data folder. The main form opens
// the stores and registers them here at start-up (and the view store again on
// each view switch), on the main thread; the stores stay owned by the main
// form. Any thread may read the registrations; a store must outlive its
// registration.

#include <QString>

class TQZIniFile;

// The data folder with a trailing "/"; every relative settings path of the
// program-wide services is taken from it.
void SetDataFolder(const QString& Folder);
QString DataFolder();
// DataFolder() + Relative. While no data folder is set (a program error:
// every program sets it before it reads a setting) the error goes to the
// program log and Relative is taken in a folder of the process's own in the
// temporary folder, never relative to the working folder.
QString DataPath(const QString& Relative);

// INI/zelqo.ini, the current view's zelqo_view.ini and INI/profile.ini; null
// while not registered.
void SetMainIniFile(TQZIniFile* IniFile);
TQZIniFile* MainIniFile();
void SetViewIniFile(TQZIniFile* IniFile);
TQZIniFile* ViewIniFile();
void SetProfileIniFile(TQZIniFile* IniFile);
TQZIniFile* ProfileIniFile();

// Where the web-service accounts live: the view store when the main
// settings' QSLService/SaveInView is set, else the main store.
TQZIniFile* ServiceIniFile();

// MainSetup/LastOpenPath of the main settings: the folder the open dialogs
// start in (the program folder until one was chosen). Main thread.
QString GetLastOpenPath();
void SetLastOpenPath(const QString& Path);
