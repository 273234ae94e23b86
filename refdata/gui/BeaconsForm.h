#pragma once
// `TBeaconsForm` ("Beacon"): follows the NCDXF/IARU beacons, shows which one
// sends on the chosen band now, marks it in the list of all 18 and on a
// world map picture, and can tune the active radio to the band's beacon
// frequency. The spectrum tab shows the receive sound card of section
// "BeaconsSetup" as a waterfall. While shown the window owns the active
// radio's carrier frequency. The schedule is BeaconMonitor.h's. Main thread
// only.

#include "controls/gui/CaptionPanelQZ.h"
#include "refdata/BeaconMonitor.h"

#include <QImage>
#include <QTime>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QFrame;
class QLabel;
class QTabWidget;
class TFFTPanelQZ;
class TPanelQZ;
class TQZIniFile;
class TSpectrumSource;
enum TModeFrom : quint8;

// What the window asks of the program: the waterfall's sound card and the
// spectrum colours (the digital windows' own), and the clock the beacon
// schedule runs by.
class TBeaconsPeer {
public:
  virtual ~TBeaconsPeer() = default;
  // The running spectrum of input sound device DeviceIndex; null when none.
  virtual std::unique_ptr<TSpectrumSource> OpenSoundCard(int DeviceIndex) = 0;
  // The panel takes the spectrum colours and follows their editor until
  // forgotten; "Setup Color FFT" opens the editor.
  virtual void FollowFFTColors(TFFTPanelQZ& Panel) = 0;
  virtual void ForgetFFTColors(TFFTPanelQZ& Panel) = 0;
  virtual void SetupColorFFT(QWidget* Parent) = 0;
  virtual QTime Now() const = 0;
};

class TBeaconsFrame : public QWidget {
public:
  explicit TBeaconsFrame(const QString& Call, QWidget* Parent);
  QLabel* CallPanel;
  std::array<QFrame*, 5> Shapes;
  // Green for the active band's shape (1 .. 5), silver for the rest; 0: all silver.
  void SetActiveShape(int ShapeIndex);
};

class TBeaconsForm : public TCaptionPanelForm {
public:
  // Without a peer the waterfall stays empty and the clock is the system's.
  TBeaconsForm(TQZIniFile* MainSettings, TQZIniFile* ViewSettings, TBeaconsPeer* Peer = nullptr,
               QWidget* Parent = nullptr);
  ~TBeaconsForm() override;

  std::array<TBeaconsFrame*, 18> BeaconFrame;
  std::array<QAbstractButton*, 5> BandButtons;
  TPanelQZ* PanelQZ;
  TFFTPanelQZ* BeaconFFTPanel;
  QTabWidget* InfoPageControl;
  QTimer BeaconTimer;
  QAction* UseCATMenu;

  void SetActiveBand(const QString& Value);
  void SetActiveBeacon(int Value);
  int ActiveBeacon() const { return FActiveBeacon; }
  QString ActiveBand() const { return FActiveBand; }
  void TimerStep();
  // Loads the map picture; a missing or bad file leaves the map gray.
  void LoadMap(const QString& FileName);
  bool HasMap() const { return FSrcMapWtoH != 0; }
  // The waterfall's scale and the caption follow the active radio.
  void GlobalCatProc();
  // "Select soundcard": the dialog for section "BeaconsSetup", then the
  // waterfall records the chosen receive device.
  void SelectSoundCard();
  TSpectrumSource* Source() const { return FSource.get(); }

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void PaintMap(QPainter& Canvas);
  void StartWaterfall();
  void StopWaterfall();
  void ForgetColors();
  // "Use CAT": the active radio goes to upper sideband, keeping the mode the
  // radio reports, then to the beacon's frequency.
  void TuneActiveRadio(quint64 FreqHz);

  TQZIniFile* FMainSettings;
  TQZIniFile* FViewSettings;
  TBeaconsPeer* FPeer;
  std::array<TCoordinate, 18> FPositions;
  QImage FSrcMapBmp;
  double FSrcMapWtoH = 0;
  int FActiveBeacon = 0;
  QString FActiveBand;
  std::unique_ptr<TSpectrumSource> FSource;
  TModeFrom FSavedModeFrom{};
  bool FRadioTaken = false;
};

// The window while it exists.
TBeaconsForm* BeaconsForm();
// The open window follows the active radio.
void BeaconsCatProc();

// Registers "TBeaconsForm" with the settings stores its windows use and the
// program's peer.
void RegisterBeaconsForm(std::function<TQZIniFile*()> MainSettingsOf, std::function<TQZIniFile*()> ViewSettingsOf,
                         TBeaconsPeer* Peer);
