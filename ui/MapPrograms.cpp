#include "ui/MapPrograms.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "refdata/Locator.h"
#include "ui/InsertSpot.h"
#include "ui/StartupReport.h"

#include <QFileInfo>

#include <QStringList>

#include <cmath>

namespace {

const QString HamCAPSection = QStringLiteral("HamCAPSetup");

// Shows that Program could not be started, with the reason.
void ReportNotFound(const QString& Text, const QString& Error)
{
  MSG(Text + QStringLiteral("\r\n") + Error, QStringLiteral("Error!"), mbOK | mbIconError);
}

}  // namespace

int HamCAPBand(const QString& BandADIF)
{
  static const QStringList bands = {"80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M"};
  return static_cast<int>(bands.indexOf(BandADIF.toUpper()));
}

TMapPrograms::~TMapPrograms()
{
  DXAtlas_Stop();
  BandMaster_Stop();
  HamCAP_Stop();
}

void TMapPrograms::Report(const QString& Text) const
{
  AddStartupMessage(Text);
}

QString TMapPrograms::AtlasSettingsFile() const
{
  const TQZIniFile* ini = ViewIniFile();
  const QString folder =
      ini == nullptr || ini->FileName().isEmpty() ? QString() : QFileInfo(ini->FileName()).absolutePath() + u'/';
  return folder + QStringLiteral("DXAtlas.ini");
}

void TMapPrograms::DXAtlas_Start()
{
  if (FAtlas) {
    return;
  }
  std::unique_ptr<TAtlas> atlas = AutomationFactories().Atlas();
  QString error;
  if (!atlas->Connect(error)) {
    ReportNotFound(QStringLiteral("DXAtlas not found!"), error);
    return;
  }
  atlas->LoadSettings(AtlasSettingsFile());
  FAtlas = std::move(atlas);
}

void TMapPrograms::DXAtlas_Stop()
{
  if (!FAtlas) {
    return;
  }
  Report(QStringLiteral("Stop DXAtlas"));
  FAtlas->SaveSettings(AtlasSettingsFile());
  FAtlas->Disconnect();
  FAtlas.reset();
}

void TMapPrograms::DXAtlas_SaveSettings()
{
  if (FAtlas) {
    FAtlas->SaveSettings(AtlasSettingsFile());
  }
}

void TMapPrograms::DXAtlasShow(const QString& Call, double Lat, double Lon, double HomeLat, double HomeLon,
                               const QString& HomeCall)
{
  if (!FAtlas) {
    return;
  }
  const QString homeLabel =
      HomeCall + QStringLiteral(", Distance : ") +
      QString::number(std::lround(GetDistance(HomeLat, HomeLon, Lat, Lon))) + QStringLiteral("km. Azimuth : ") +
      QString::number(std::lround(GetAzimuth(HomeLat, HomeLon, Lat, Lon))) + QStringLiteral(" angle.");
  FAtlas->ShowPath({HomeLat, HomeLon, homeLabel}, {Lat, Lon, Call});
}

void TMapPrograms::BandMaster_Start()
{
  if (FBandMasters) {
    return;
  }
  FBandMasters = std::make_unique<std::vector<std::unique_ptr<TBandMasterApp>>>();
  std::unique_ptr<TBandMasterApp> app = AutomationFactories().BandMaster();
  TBandMasterApp* raw = app.get();
  app->OnSpotSelected = [](const QString& Call, const QString& Comment, quint64 FreqHz) {
    InsertSpot(Call, Comment, static_cast<qint64>(FreqHz), QString(), true);
  };
  app->OnExitRequest = [this, raw] {
    std::erase_if(*FBandMasters, [raw](const auto& App) { return App.get() == raw; });
  };
  QString error;
  if (!app->Connect(error)) {
    ReportNotFound(QStringLiteral("BandMaster not found!"), error);
    return;
  }
  FBandMasters->push_back(std::move(app));
}

void TMapPrograms::BandMaster_Stop()
{
  if (!FBandMasters) {
    return;
  }
  Report(QStringLiteral("Stop BandMaster"));
  for (const auto& app : *FBandMasters) {
    app->Disconnect();
  }
  FBandMasters.reset();
}

void TMapPrograms::HamCAP_Start(int LastSSN, int TxPower, const QString& BandADIF)
{
  if (FHamCap) {
    return;
  }
  std::unique_ptr<THamCapApp> app = AutomationFactories().HamCap();
  QString error;
  if (!app->Connect(error)) {
    ReportNotFound(QStringLiteral("HamCAP not found!"), error);
    return;
  }
  TQZIniFile* ini = ViewIniFile();
  const auto flag = [ini](const char* Key) {
    return ini == nullptr || ini->ReadBool(HamCAPSection, QLatin1String(Key), true);
  };
  const auto number = [ini](const char* Key, int Default) {
    return ini == nullptr ? Default : ini->ReadInteger(HamCAPSection, QLatin1String(Key), Default);
  };
  FHamCapChart = number("OpenWith", 0) == 1;
  app->SetView({number("MapStyle", 0), flag("ShowMUFOnChart"), flag("ShowSunOnMap"), flag("ShowPathOnMap"),
                FHamCapChart ? 1 : 2});
  int left = 0;
  int top = 0;
  if (app->Position(left, top)) {
    app->SetPosition(number("Left", left), number("Top", top));
  }
  if (LastSSN >= 0) {
    app->SetSsn(LastSSN);
  }
  if (TxPower > 0) {
    app->SetTxPower(TxPower);
  }
  FHamCap = std::move(app);
  HamCAP_ChangeBand(BandADIF);
}

void TMapPrograms::HamCAP_Stop()
{
  if (!FHamCap) {
    return;
  }
  Report(QStringLiteral("Stop HamCap"));
  HamCAP_SaveSettings();
  FHamCap->Disconnect();
  FHamCap.reset();
}

void TMapPrograms::HamCAP_SaveSettings()
{
  TQZIniFile* ini = ViewIniFile();
  int left = 0;
  int top = 0;
  if (FHamCap && ini != nullptr && FHamCap->Position(left, top)) {
    ini->WriteInteger(HamCAPSection, QStringLiteral("Left"), left);
    ini->WriteInteger(HamCAPSection, QStringLiteral("Top"), top);
  }
}

void TMapPrograms::HamCAP_ChangeCall(const QString& Call, double Lat, double Lon, double HomeLat, double HomeLon)
{
  if (!FHamCap || Call.isEmpty()) {
    return;
  }
  FHamCap->SetPath(HomeLat, HomeLon, Lat, Lon);
  HamCAP_DataChanged();
}

void TMapPrograms::HamCAP_ChangeBand(const QString& BandADIF)
{
  if (FHamCap) {
    FHamCap->SetBand(HamCAPBand(BandADIF));
    HamCAP_DataChanged();
  }
}

void TMapPrograms::HamCAP_SetSSN(int Value)
{
  if (FHamCap) {
    FHamCap->SetSsn(Value);
  }
}

void TMapPrograms::HamCAP_SetTxPower(int Value)
{
  if (FHamCap) {
    FHamCap->SetTxPower(Value);
  }
}

void TMapPrograms::HamCAP_DataChanged()
{
  FHamCap->Predict(FHamCapChart);
}
