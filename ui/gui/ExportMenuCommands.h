#pragma once
// Wires the contest and list exports and the QSL managers into Zelqo3: the
// main menu's Cabrillo, EDI, text and Excel export items and "QSL request",
// the "Managers" window by name, and what that window asks of the main form
// (the active call, the look-up date, the Via line, the database choice and
// the value input). Zelqo3 calls it once before the main block. Main thread.

void RegisterExportMenuCommands();
