#include "ui/MainFormHooks.h"

#include "logstore/QSOSave.h"

TMainFormHooks& MainFormHooks()
{
  static TMainFormHooks hooks;
  return hooks;
}

TQSOSaveHooks& ProgramSaveHooks()
{
  static TQSOSaveHooks hooks;
  return hooks;
}

void ClearMainFormHooks()
{
  MainFormHooks() = TMainFormHooks();
  ProgramSaveHooks() = TQSOSaveHooks();
}
