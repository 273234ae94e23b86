#pragma once
// The main form's settings command: runs the settings dialog modally, then,
// after OK, saves the stores and applies the new settings to the running
// program, and finally acts on the change flags the dialog raised (manual
// reload message, restart question or view reload). Main thread only.

#include "ui/SetupSettings.h"

#include <QString>

class TMainForm;
class TSetupForm;

// The settings dialog of the running main form (the band maps' and the
// cluster window's "Setup"); nothing without one.
void OpenSettingsDialogOfMainForm();

// The whole command on Form. Prompt, when not empty, is shown first (the
// first run) and the dialog opens at its general page.
void RunSetupDialog(TMainForm& Form, const QString& Prompt);

// The steps after the dialog was freed: only the first flag set counts.
void ActOnSetupChanges(TMainForm& Form, TSetupChanges Changes);
