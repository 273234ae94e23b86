#pragma once
// DX Atlas, BandMaster and HamCAP driven from the main form through their
// automation interfaces (platform/AutomationPrograms.h): started when a view
// that uses them is applied, stopped when it closes, the DX station shown
// on DX Atlas and HamCAP, BandMaster's clicked spots taken into the log.
// Where a program is not available its start says so once, and every later
// call finds no connection and does nothing. Main thread.

#include "platform/AutomationPrograms.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TQZIniFile;

// The HamCAP band index of an ADIF band: "80M" 0 ... "10M" 7, else -1.
int HamCAPBand(const QString& BandADIF);

// What the map programs need of the main form.
struct TMapProgramsContext {
  // The folder of the current view's settings file, ending in "/".
  std::function<QString()> ViewFolder;
  // The view settings (HamCAP set-up), may be null.
  std::function<TQZIniFile*()> ViewIni;
  std::function<void(const QString& Call, const QString& Info, quint64 FreqHz)> InsertSpot;
  std::function<QString()> ActiveBandADIF;
  std::function<void(const QString& Text)> StartupMessage;
};

class TMapPrograms {
public:
  explicit TMapPrograms(TMapProgramsContext Context) : FContext(std::move(Context)) {}
  ~TMapPrograms();

  void DXAtlas_Start();
  void DXAtlas_Stop();
  void DXAtlas_SaveSettings();
  // The own station at Home, the DX station Call at (Lat, Lon).
  void DXAtlasShow(const QString& Call, double Lat, double Lon, double HomeLat, double HomeLon,
                   const QString& HomeCall);
  void BandMaster_Start();
  void BandMaster_Stop();
  void HamCAP_Start(int LastSSN, int TxPower);
  void HamCAP_Stop();
  void HamCAP_SaveSettings();
  void HamCAP_ChangeCall(const QString& Call, double Lat, double Lon, double HomeLat, double HomeLon);
  void HamCAP_ChangeBand();
  void HamCAP_SetSSN(int Value);
  void HamCAP_SetTxPower(int Value);

  bool DXAtlasConnected() const { return FAtlas != nullptr; }
  bool BandMasterUsed() const { return FBandMasters != nullptr; }
  bool BandMasterConnected() const { return FBandMasters && !FBandMasters->empty(); }
  bool HamCAPConnected() const { return FHamCap != nullptr; }

private:
  void Report(const QString& Text) const;
  QString AtlasSettingsFile() const;
  void HamCAP_DataChanged();

  TMapProgramsContext FContext;
  std::unique_ptr<TAtlas> FAtlas;
  std::unique_ptr<std::vector<std::unique_ptr<TBandMasterApp>>> FBandMasters;
  std::unique_ptr<THamCapApp> FHamCap;
  bool FHamCapChart = false;
};
