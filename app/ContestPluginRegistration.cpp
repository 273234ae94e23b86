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

// The plug-ins reach the QSO entry, the active call and the spots.
class TProgramPluginPeer : public TPluginHostPeer {
public:
  QString QSOEntryCall() override { return ::ActiveCall().GetQSOEntryCall(); }
  void SetQSOEntryCall(const QString& Call) override { ::ActiveCall().SetQSOEntryCall(Call); }
  QString LogFieldText(const QString& FieldName) override
  {
    const TQSOEntryForm* entry = QSOEntryForm();
    const int field = GetFieldTagIndex(FieldName);
    return entry != nullptr && field >= 0 ? entry->GetTextFromEditForLogField(field) : QString();
  }
  void SetLogFieldText(const QString& FieldName, const QString& Text, bool OnlyIfEmpty,
                       bool NotUseOnChangeEvent) override
  {
    TQSOEntryForm* entry = QSOEntryForm();
    const int field = GetFieldTagIndex(FieldName);
    if (entry != nullptr && field >= 0) {
      entry->SetTextForEditForLogField(field, Text, OnlyIfEmpty, NotUseOnChangeEvent);
    }
  }
  void SaveQSO() override
  {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->SaveButtonClick(nullptr);
    }
  }
  QString ActiveCall() override { return ::ActiveCall().Call(); }
  int CallStatus(const QString& Call, const QString& Band, const QString& Mode) override
  {
    return int(GetCountryStatusOfCall(Call, Band, Mode));
  }
  void InsertSpot(const QString& Call, const QString& Info, qint64 Freq, const QString& Mode, bool GoToFreq) override
  {
    ::InsertSpot(Call, Info, Freq, Mode, GoToFreq);
  }
};

}  // namespace

void RegisterContestPlugins()
{
  static TProgramPluginPeer peer;
  InitHostFunctions(&peer);
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, FinalizePluginHost);
}
