#include "app/UpdateCheckHooks.h"

#include "Utils/ProgramVersion.h"
#include "online/gui/CheckNewVersionForm.h"
#include "ui/MainFormHooks.h"
#include "ui/gui/MainForm.h"

namespace {

// The running main form's settings, folders and build; a null MainIni
// while there is no main form.
TUpdateContext RunningContext()
{
  TUpdateContext context;
  TMainForm* form = RunningMainForm();
  if (form == nullptr) {
    return context;
  }
  context.MainIni = form->MainIni();
  context.ProgramFolder = form->ProgramFolder();
  context.DataFolder = form->DataFolder();
  context.RunningBuild = ProgramVersion().Build;
  context.CloseProgram = [] {
    if (TMainForm* running = RunningMainForm()) {
      QMetaObject::invokeMethod(running, &QWidget::close, Qt::QueuedConnection);
    }
  };
  return context;
}

}  // namespace

void RegisterUpdateCheckHooks()
{
  MainFormHooks().StartNewVersionCheck = [] {
    const TUpdateContext context = RunningContext();
    if (context.MainIni != nullptr) {
      StartNewVersionCheck(context);
    }
  };
  MainFormHooks().MenuCommands[QStringLiteral("CheckNewVersionMenu")] = [] {
    const TUpdateContext context = RunningContext();
    if (context.MainIni != nullptr) {
      ShowCheckNewVersion(context);
    }
  };
}
