#include "app/InstrumentWindowPeers.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/ProgramSettings.h"
#include "digital/AudioSpectrumSource.h"
#include "digital/gui/ColorFFTForm.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogCorrections.h"
#include "logstore/LogDataModule.h"
#include "ui/gui/MainForm.h"

std::unique_ptr<TSpectrumSource> TProgramBeaconsPeer::OpenSoundCard(int DeviceIndex)
{
  auto source = std::make_unique<TAudioSpectrumSource>();
  source->SetMessageNames(QStringLiteral("Beacon"), QStringLiteral("Select soundcard"));
  source->Start(DeviceIndex, 0);
  return source;
}

void TProgramBeaconsPeer::FollowFFTColors(TFFTPanelQZ& Panel)
{
  ReadFFTColors(&Panel);
  RegisterFFTPanel(&Panel);
}

void TProgramBeaconsPeer::ForgetFFTColors(TFFTPanelQZ& Panel)
{
  UnregisterFFTPanel(&Panel);
}

void TProgramBeaconsPeer::SetupColorFFT(QWidget* Parent)
{
  TColorFFTForm editor(Parent);
  editor.exec();
}

QTime TProgramBeaconsPeer::Now() const
{
  return QTime::currentTime();
}

TMasterDatSources TProgramMasterDatPeer::Sources() const
{
  TMasterDatSources sources{DataPath(QStringLiteral("DATA/MasterDat.mdb")), QString(), QString()};
  if (TLogDataModule* module = ModuleOfMainForm(); module != nullptr && module->LogConnection.IsOpen()) {
    sources.LogFile = module->LogConnection.FileName();
    sources.LogTable = module->LogName();
  }
  return sources;
}

QString TProgramReferenceDatabases::ReferenceDatabaseFile() const
{
  return DataBaseModule() ? DataBaseModule()->DataBaseFile() : QString();
}

QString TProgramReferenceDatabases::UserDatabaseFile() const
{
  return DataBaseModule() ? DataBaseModule()->UserDataBaseFile() : QString();
}

TSqlConnection* TProgramNonStandardCallPeer::Log(QString& LogTable)
{
  TLogDataModule* module = ModuleOfMainForm();
  if (module == nullptr || !module->LogConnection.IsOpen()) {
    return nullptr;
  }
  LogTable = module->LogName();
  return &module->LogConnection;
}

int TProgramNonStandardCallPeer::ApplyRules(TSqlConnection& Log, const QString& LogTable,
                                            const std::vector<TNonStandardRule>& Rules,
                                            const std::function<bool(const QString& Call, TCountryData& Data)>& Lookup,
                                            const std::function<bool(const QString& OldPrefix)>& Progress)
{
  return ApplyNonStandardRules(Log, LogTable, Rules, Lookup, Progress);
}

quint32 TProgramMapsPeer::FreqSpotDelta() const
{
  TMainForm* form = RunningMainForm();
  return form != nullptr && form->GlobalThreadSaveVariable() != nullptr
             ? form->GlobalThreadSaveVariable()->FreqSpotDelta()
             : 0;
}
