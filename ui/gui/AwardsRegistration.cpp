#include "ui/gui/AwardsRegistration.h"

#include "Utils/ProgramSettings.h"
#include "contest/gui/ShowAwardForm.h"
#include "logstore/LogDataModule.h"
#include "ui/gui/MainForm.h"

void RegisterAwardWindows()
{
  RegisterShowAwardForm([] {
    TShowAwardSources sources;
    sources.LogConnection = []() -> TSqlConnection* {
      TLogDataModule* module = ModuleOfMainForm();
      return module != nullptr ? &module->LogConnection : nullptr;
    };
    sources.Logs = []() -> QStringList {
      TLogDataModule* module = ModuleOfMainForm();
      return module != nullptr ? QStringList{module->LogName()} : QStringList();
    };
    sources.AwardsBaseFile = DataPath(QStringLiteral("Awards/AwardsBase.mdb"));
    return sources;
  });
}
