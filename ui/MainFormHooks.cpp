#include "ui/MainFormHooks.h"

TMainFormHooks& MainFormHooks()
{
  static TMainFormHooks hooks;
  return hooks;
}

void ClearMainFormHooks()
{
  MainFormHooks() = TMainFormHooks();
}
