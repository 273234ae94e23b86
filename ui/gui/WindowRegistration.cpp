#include "ui/gui/WindowRegistration.h"

#include "Utils/gui/FormState.h"
#include "logstore/QSOSave.h"
#include "station/gui/TestCATForm.h"
#include "ui/LogGridCommands.h"
#include "ui/MainFormHooks.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/SelectLogForm.h"

namespace {

// The running program's main form; null before its creation starts and
// after it is gone, so no window is made then.
TMainForm* RunningMainForm()
{
  return qobject_cast<TMainForm*>(ApplicationMainForm());
}

TLogDataModule* ModuleOfMainForm()
{
  TMainForm* form = RunningMainForm();
  return form ? form->LogDataModule() : nullptr;
}

TQSOSave* SaveOfMainForm()
{
  TMainForm* form = RunningMainForm();
  return form ? form->QSOSave() : nullptr;
}

TQZIniFile* ViewSettingsOfMainForm()
{
  TMainForm* form = RunningMainForm();
  return form ? form->ViewIni() : nullptr;
}

// Start-up found no log to open: the operator chooses or creates one.
void OpenLogSelectionAtStartup()
{
  TMainForm* form = RunningMainForm();
  if (form != nullptr && form->LogDataModule() != nullptr) {
    RunLogSelection(*form->LogDataModule(), false, form);
  }
}

}  // namespace

void RegisterProgramWindows()
{
  RegisterQSOEntryForm(ModuleOfMainForm, SaveOfMainForm, ViewSettingsOfMainForm);
  RegisterGridForm(ModuleOfMainForm, ViewSettingsOfMainForm);
  RegisterCallsQueueForm(ViewSettingsOfMainForm);
  RegisterTestCATForm();
  MainFormHooks().OpenLogSelection = OpenLogSelectionAtStartup;
  // QSOs deleted in the grid get the log's after-delete handling (the
  // statistics question and the after-save chain of the now-current QSO).
  LogGridHooks().AfterDelete = [] {
    if (TQSOSave* save = SaveOfMainForm()) {
      save->LogDataSetAfterDelete();
    }
  };
}
