#include "app/ContestPluginRegistration.h"

#include "Utils/GlobalTypes.h"
#include "contest/ContestCfg.h"
#include "contest/PluginHost.h"
#include "logstore/FieldTags.h"
#include "spots/SpotStatus.h"
#include "ui/InsertSpot.h"
#include "ui/gui/QSOEntryForm.h"

#include <QCoreApplication>

namespace {

void RegisterWindowCallbacks()
{
  TPluginHostHooks& hooks = PluginHostHooks();
  hooks.GetQSOEntryCall = [] { return ActiveCall().GetQSOEntryCall(); };
  hooks.SetQSOEntryCall = [](const QString& Call) { ActiveCall().SetQSOEntryCall(Call); };
  hooks.GetActiveCall = [] { return ActiveCall().Call(); };
  hooks.GetCallStatus = [](const QString& Call, const QString& Band, const QString& Mode) {
    return int(GetCountryStatusOfCall(Call, Band, Mode));
  };
  hooks.GetLogFieldText = [](const QString& FieldName) {
    const TQSOEntryForm* entry = QSOEntryForm();
    const int field = GetFieldTagIndex(FieldName);
    return entry != nullptr && field >= 0 ? entry->GetTextFromEditForLogField(field) : QString();
  };
  hooks.SetLogFieldText = [](const QString& FieldName, const QString& Text, bool OnlyIfEmpty,
                             bool NotUseOnChangeEvent) {
    TQSOEntryForm* entry = QSOEntryForm();
    const int field = GetFieldTagIndex(FieldName);
    if (entry != nullptr && field >= 0) {
      entry->SetTextForEditForLogField(field, Text, OnlyIfEmpty, NotUseOnChangeEvent);
    }
  };
  hooks.SaveQSO = [] {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->SaveButtonClick(nullptr);
    }
  };
  hooks.InsertSpot = [](const QString& Call, const QString& Info, qint64 Freq, const QString& Mode, bool GoToFreq) {
    InsertSpot(Call, Info, Freq, Mode, GoToFreq);
  };
}

}  // namespace

void RegisterContestPlugins()
{
  InitHostFunctions();
  RegisterWindowCallbacks();
  ActiveCallHooks().NotifyPlugins = NotifyPlugins;
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, FinalizePluginHost);
}
