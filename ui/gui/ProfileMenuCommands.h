#pragma once
// The main window's commands of the station profiles and the log tools:
// "Create/edit profile", "Synchronize" (the window "Synh"), "Correct log
// data" and "Synchronize User and Log DataBases", and the windows of the QSO
// pictures and of the own-station data of a QSO, which open by class name.
// Zelqo3 calls RegisterProfileCommands once before the main block. Main
// thread only.

void RegisterProfileCommands();
