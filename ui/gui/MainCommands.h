#pragma once
// The main form's everyday commands: the date, time and
// frequency format items (and the formats read at start-up, the QSO entry's
// and the QSO save's frequency text), the log-wide corrections of hot keys
// 11, 16, 19 and 25-27 and "Find RDA" with the wait window's progress and
// break button, label printing, the calculator and the country-table
// editor, statistics colours, "Start GPS"/"Stop GPS" (the program's receiver,
// refdata/GPS.h), the internal callbook
// look-up, and the spot insertion of the skimmer answers, the radio-state
// callback and the spot windows. Zelqo3 calls RegisterMainCommands once
// before the main form is made. Main thread only.

#include "ui/BatchCorrections.h"
#include "ui/gui/MainForm.h"

#include <QString>

void RegisterMainCommands();
// Adds the menu items' commands to the main form's table.
void AddMainCommands(TMenuCommands& Commands);

class TMainForm;
class TQZIniFile;

// The date, time and frequency formats of Settings become the program's, at
// start-up and after the settings dialog: Form's format items are checked
// (null: no main window) and an open QSO editor takes the date edit format.
void ReadMainDisplayFormats(const TQZIniFile& Settings, TMainForm* Form);

// The corrections the hot-key dispatcher runs by number: 11, 16, 19, 25, 26
// and 27. False for any other number (the key is not used).
bool RunBatchCorrectionHotKey(int IdHotKey);

// Fills chosen QSOs of Form's log from an online callbook (0 QRZ.com,
// 1 QRZ.ru, 2 HamQTH, 3 eQSL); hot keys 70-73 and the "From Internet" items.
// Without a form nothing is filled, after the login is checked.
void FindCallDataFromInternet(TMainForm* Form, int Service);
