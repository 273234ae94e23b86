#pragma once
// The map program DX Atlas, the band-map program BandMaster and the
// propagation program HamCAP are automation servers of another platform.
// These interfaces hold what the log asks of each; the factories make the
// system's implementation, which on this system only says that the program
// is not available (Connect fails with that text), so the log goes on
// without them. Tests install factories that make fakes. Main thread.

#include <QString>

#include <functional>
#include <memory>

class TAutomationProgram {
public:
  virtual ~TAutomationProgram() = default;
  // Connects to the running program (starting it) and shows it; false with
  // Error set when that is not possible.
  virtual bool Connect(QString& Error) = 0;
  virtual void Disconnect() = 0;
};

// One end of a drawn path on the DX Atlas map.
struct TAtlasPoint {
  double Lat = 0;
  double Lon = 0;
  QString Label;
};

class TAtlas : public TAutomationProgram {
public:
  // DX Atlas keeps its own settings in this file.
  virtual void LoadSettings(const QString& FileName) = 0;
  virtual void SaveSettings(const QString& FileName) = 0;
  // Draws the path from the own station to the DX station with both labels.
  virtual void ShowPath(const TAtlasPoint& Home, const TAtlasPoint& DX) = 0;
};

class TBandMasterApp : public TAutomationProgram {
public:
  // A spot the operator clicked in BandMaster; the program asks to exit.
  std::function<void(const QString& Call, const QString& Comment, quint64 FreqHz)> OnSpotSelected;
  std::function<void()> OnExitRequest;
};

// HamCAP's settings as the log passes them.
struct THamCapView {
  int MapStyle = 0;  // 0 colour, 1 grey, 2 pseudo
  bool ShowMuf = true;
  bool ShowSun = true;
  bool ShowPath = true;
  int Page = 2;  // 1 chart, 2 map
};

class THamCapApp : public TAutomationProgram {
public:
  virtual void SetView(const THamCapView& View) = 0;
  virtual void SetPosition(int Left, int Top) = 0;
  virtual bool Position(int& Left, int& Top) = 0;
  virtual void SetSsn(int Value) = 0;
  virtual void SetTxPower(int Value) = 0;
  // -1 for a band HamCAP does not predict.
  virtual void SetBand(int Band) = 0;
  virtual void SetPath(double HomeLat, double HomeLon, double DxLat, double DxLon) = 0;
  // Recomputes: a point prediction (chart) or an area prediction (map).
  virtual void Predict(bool Chart) = 0;
};

struct TAutomationFactories {
  std::function<std::unique_ptr<TAtlas>()> Atlas;
  std::function<std::unique_ptr<TBandMasterApp>()> BandMaster;
  std::function<std::unique_ptr<THamCapApp>()> HamCap;
};
// Starts with the system's implementations.
TAutomationFactories& AutomationFactories();
