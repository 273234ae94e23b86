#pragma once
// Recording fakes for every hook of the main form: each registered hook
// hands its name (and its argument, after ":") to Record, so a test sees
// the order of the steps of subsystems that are not built. Hooks that give
// a result answer as a working subsystem would (true, a chosen log).

#include "Utils/gui/FormState.h"
#include "logstore/LogDataModule.h"
#include "ui/MainFormHooks.h"
#include "ui/gui/MainForm.h"

#include <QString>

#include <functional>

using TRecordHook = std::function<void(const QString& Name)>;

inline void RegisterRecordingHooks(const TRecordHook& Record)
{
  TMainFormHooks& h = MainFormHooks();
  auto plain = [&](THook& Hook, const char* Name) { Hook = [Record, Name] { Record(QString::fromLatin1(Name)); }; };
  auto flag = [&](std::function<void(bool)>& Hook, const char* Name) {
    Hook = [Record, Name](bool Value) {
      Record(QString::fromLatin1(Name) + (Value ? QStringLiteral(":true") : QStringLiteral(":false")));
    };
  };
  auto text = [&](std::function<void(const QString&)>& Hook, const char* Name) {
    Hook = [Record, Name](const QString& Value) { Record(QString::fromLatin1(Name) + QStringLiteral(":") + Value); };
  };
  plain(h.LoadCWServer, "LoadCWServer");
  plain(h.LoadSpotServer, "LoadSpotServer");
  plain(h.DeinitSpotServer, "DeinitSpotServer");
  plain(h.DeinitCwServer, "DeinitCwServer");
  plain(h.EndCompanionProcesses, "EndCompanionProcesses");
  plain(h.StartExternalPrograms, "StartExternalPrograms");
  plain(h.LoadSolarIndexes, "LoadSolarIndexes");
  plain(h.StartNewVersionCheck, "StartNewVersionCheck");
  plain(h.StopThreads, "StopThreads");
  flag(h.MapPrograms, "MapPrograms");
  h.CreateDataBaseModule = [Record] {
    Record(QStringLiteral("CreateDataBaseModule"));
    return true;
  };
  plain(h.FreeDataBaseModule, "FreeDataBaseModule");
  // The operator of a working program chooses a log: here the log "Log".
  h.OpenLogSelection = [Record] {
    Record(QStringLiteral("OpenLogSelection"));
    TMainForm* form = qobject_cast<TMainForm*>(ApplicationMainForm());
    TLogDataModule* module = form != nullptr ? form->LogDataModule() : nullptr;
    if (module != nullptr) {
      if (!module->LogConnection.TableExists(QStringLiteral("Log"))) {
        module->CreateTable(QStringLiteral("Log"));
      }
      module->SetLogName(QStringLiteral("Log"));
    }
  };
  plain(h.StartTimers, "StartTimers");
  plain(h.StopTimers, "StopTimers");
  text(h.OpenSettingsDialog, "OpenSettingsDialog");
}
