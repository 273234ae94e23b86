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

class TMapPrograms {
public:
  TMapPrograms() = default;
  ~TMapPrograms();

  void DXAtlas_Start();
  void DXAtlas_Stop();
  void DXAtlas_SaveSettings();
  // The own station at Home, the DX station Call at (Lat, Lon).
  void DXAtlasShow(const QString& Call, double Lat, double Lon, double HomeLat, double HomeLon,
                   const QString& HomeCall);
  void BandMaster_Start();
  void BandMaster_Stop();
  // HamCAP predicts for BandADIF, the band the active radio receives on.
  void HamCAP_Start(int LastSSN, int TxPower, const QString& BandADIF);
  void HamCAP_Stop();
  void HamCAP_SaveSettings();
  void HamCAP_ChangeCall(const QString& Call, double Lat, double Lon, double HomeLat, double HomeLon);
  void HamCAP_ChangeBand(const QString& BandADIF);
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

  std::unique_ptr<TAtlas> FAtlas;
  std::unique_ptr<std::vector<std::unique_ptr<TBandMasterApp>>> FBandMasters;
  std::unique_ptr<THamCapApp> FHamCap;
  bool FHamCapChart = false;
};
