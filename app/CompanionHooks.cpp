#include "app/CompanionHooks.h"

#include "Utils/CommandLine.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "refdata/MapOverlay.h"
#include "refdata/SolarIndex.h"
#include "refdata/gui/PropagationForm.h"
#include "station/Trx.h"
#include "ui/CWServerLink.h"
#include "ui/InsertSpot.h"
#include "ui/MapPrograms.h"
#include "ui/StartupReport.h"
#include "ui/gui/HamCAPSetupForm.h"
#include "ui/gui/MainForm.h"

#include <QAction>
#include <QCoreApplication>

#include <memory>

namespace {

std::unique_ptr<TCWServerLink> CWServer;
std::unique_ptr<TMapPrograms> Maps;

bool MenuChecked(const char* Name)
{
  TMainForm* form = RunningMainForm();
  const QAction* item = form == nullptr ? nullptr : form->findChild<QAction*>(QLatin1String(Name));
  return item != nullptr && item->isChecked();
}

TMapPrograms& MapPrograms()
{
  if (!Maps) {
    Maps = std::make_unique<TMapPrograms>();
  }
  return *Maps;
}

// HamCAP predicts for the band the active radio receives on.
QString ActiveBandRx()
{
  const TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  return radio != nullptr ? radio->TrxBandRx() : QString();
}

void StartHamCAP()
{
  MapPrograms().HamCAP_Start(-1, MyData.FPower.toInt(), ActiveBandRx());
}

// A checked item asks for the set-up first: on OK HamCAP starts, else the
// item is unchecked again.
void UseHamCAPMenuClick()
{
  TMainForm* form = RunningMainForm();
  QAction* item = form == nullptr ? nullptr : form->findChild<QAction*>(QStringLiteral("UseHamCAPMenu"));
  if (item == nullptr || !item->isChecked() || form->ViewIni() == nullptr) {
    MapPrograms().HamCAP_Stop();
    return;
  }
  THamCAPSetupForm setup(form->ViewIni(), form);
  if (setup.exec() == QDialog::Accepted) {
    StartHamCAP();
  } else {
    item->setChecked(false);
    MapPrograms().HamCAP_Stop();
  }
}

// A map program that did not come up (on this system none can) leaves its
// item unticked and greyed: its error was shown once, and a tick kept in the
// view would try again, with the same box, at every start.
void GreyWhenNotRunning(const char* Item, bool Running)
{
  TMainForm* form = RunningMainForm();
  QAction* item = form == nullptr ? nullptr : form->findChild<QAction*>(QLatin1String(Item));
  if (!Running && item != nullptr) {
    item->setChecked(false);
    item->setEnabled(false);
  }
}

void StartDXAtlas()
{
  MapPrograms().DXAtlas_Start();
  GreyWhenNotRunning("UseDXAtlasMenu", MapPrograms().DXAtlasConnected());
}

void StartBandMaster()
{
  MapPrograms().BandMaster_Start();
  GreyWhenNotRunning("UseBandMasterMenu", MapPrograms().BandMasterConnected());
}

}  // namespace

void ApplyMapPrograms(bool Start)
{
  TMapPrograms& maps = MapPrograms();
  if (!Start) {
    if (AppState == asClosing) {
      maps.DXAtlas_Stop();
      maps.BandMaster_Stop();
      maps.HamCAP_Stop();
    } else {
      maps.DXAtlas_SaveSettings();
      maps.HamCAP_SaveSettings();
    }
    return;
  }
  const struct {
    const char* Item;
    const char* Message;
    void (*Begin)();
    void (*End)();
  } programs[] = {
      {"UseDXAtlasMenu", "Start DXAtlas", StartDXAtlas, [] { MapPrograms().DXAtlas_Stop(); }},
      {"UseBandMasterMenu", "Start BandMaster", StartBandMaster, [] { MapPrograms().BandMaster_Stop(); }},
      {"UseHamCAPMenu", "Start HamCAP", StartHamCAP, [] { MapPrograms().HamCAP_Stop(); }},
  };
  for (const auto& program : programs) {
    if (MenuChecked(program.Item)) {
      AddStartupMessage(QLatin1String(program.Message));
      program.Begin();
    } else {
      program.End();
    }
  }
}

namespace {

// The maps' DX station goes to DX Atlas, then to HamCAP.
void ConnectMapPrograms()
{
  TShowCallToCallOnMaps& maps = ShowCallToCallOnMaps();
  // A registration again (tests do) takes the place of the one before.
  QObject::disconnect(&maps, &TShowCallToCallOnMaps::DXChanged, qApp, nullptr);
  QObject::connect(&maps, &TShowCallToCallOnMaps::DXChanged, qApp, [](const QString& Call, double Lat, double Lon) {
    MapPrograms().DXAtlasShow(Call, Lat, Lon, MyData.HomeCoordinate.Lat, MyData.HomeCoordinate.Lon,
                              MyData.GetCallsign());
  });
  QObject::connect(&maps, &TShowCallToCallOnMaps::DXChanged, qApp, [](const QString& Call, double Lat, double Lon) {
    MapPrograms().HamCAP_ChangeCall(Call, Lat, Lon, MyData.HomeCoordinate.Lat, MyData.HomeCoordinate.Lon);
  });
}

}  // namespace

void LoadCWServer(const TMainForm& Form)
{
  if (!CWServer) {
    CWServer = std::make_unique<TCWServerLink>(Form.ProgramFolder());
  }
  try {
    CWServer->LoadCWServer();
  } catch (const EGlobalMutexError& E) {
    MSG(QString::fromUtf8(E.what()), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void DeinitCwServer()
{
  if (CWServer) {
    CWServer->DeinitCwServer();
  }
}

void HamCAPSetTxPower(int Watts)
{
  MapPrograms().HamCAP_SetTxPower(Watts);
}

void FetchSolarIndex()
{
  if (TGetSolarIndexThread* fetch = StartGetSolarIndexThread()) {
    QObject::connect(fetch, &TGetSolarIndexThread::IndexLoaded, fetch, ShowSolarIndex);
    QObject::connect(fetch, &TGetSolarIndexThread::SunspotsLoaded, fetch,
                     [](int SSN) { MapPrograms().HamCAP_SetSSN(SSN); });
  }
}

void MapProgramItemToggled(const QString& MenuName)
{
  if (MenuName == QLatin1String("UseHamCAPMenu")) {
    UseHamCAPMenuClick();
  } else if (MenuName == QLatin1String("UseDXAtlasMenu")) {
    MenuChecked("UseDXAtlasMenu") ? StartDXAtlas() : MapPrograms().DXAtlas_Stop();
  } else if (MenuName == QLatin1String("UseBandMasterMenu")) {
    MenuChecked("UseBandMasterMenu") ? StartBandMaster() : MapPrograms().BandMaster_Stop();
  }
}

void HamCAPChangeBand()
{
  MapPrograms().HamCAP_ChangeBand(ActiveBandRx());
}

TCWServerLink* CWServerLink()
{
  return CWServer.get();
}

void RegisterCompanionHooks()
{
  ConnectMapPrograms();
}
