#pragma once
// The MMVARI engine of the digital-mode terminal: hosts the MMVARI modem
// control (platform/MMVARI.h), configures it from INI/MMVARI_Zelqo.ini and
// the view settings, feeds it the transmit pane and takes its characters,
// carriers, speeds and modes into the terminal's status bar and receive
// buffers (sub-channels 1..4 go to their own windows through
// TMMVARIChannels). Where the control does not run on this system the
// engine says so once when it opens, keeps the radio's CW/PTT ports and
// never keys the radio. Main thread only, like the control's events.

#include "digital/DigitalEngine.h"
#include "digital/EngineRadio.h"
#include "platform/MMVARI.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TQZIniFile;

inline constexpr int MMVARISubChannels = 4;

// The speeds offered for a mode text.
std::vector<double> MMVARISpeeds(const QString& ModeText);
// The mode pair published to the radios for the control's mode text and speed.
void MMVARIModeToLogMode(const QString& ModeText, double Speed, QString& Mode, QString& SubMode);

// The keying port of view settings [MMVariSetup]: MMVariPort and MMVariPTTLine
// (0 RTS, 1 DTR, 2 both).
struct TMMVariPort {
  bool UseMMVariPort = false;
  QString PTTPort;  // "NONE" when the radio keys
  bool Rts = false;
  bool Dtr = false;
};
TMMVariPort MMVariPortOf(const QString& Port, int PTTLine);

// The file INI/MMVARI_Zelqo.ini of the data folder.
QString MMVARIIniFileName();

// The values the setup dialog edits, as stored in [MMVARI].
struct TMMVARISetupValues {
  double SampleBase = 11025;
  double TxOffest = 0;
  int SQLevel = 0;
  int ATCMaxRange = 0;
  int AFCLevel = 0;
  int AFCWidth = 0;
  int SoundRxFIFO = 0;
  int SoundTxFIFO = 0;
  int SoundCH = 0;
  bool HPF = false;
  bool TreatCenterMFSK = false;
  bool MetricSqMFSK = false;
  int ModGain = 0;
  bool LoopExternal = false;
};
TMMVARISetupValues ReadMMVARISetup(const TMMVARI& Control);
// Writes the values (the squelch also as wSQLevel) and saves the file at once.
bool StoreMMVARISetup(TQZIniFile& File, const TMMVARISetupValues& Values);

// The sub-channel windows (digital/gui/ChanelForm.h) as the engine sees
// them.
class TMMVARIChannels {
public:
  virtual ~TMMVARIChannels() = default;
  // Text for sub-channel Channel (1..4); the window is made on first use.
  virtual void AddText(int Channel, const QString& Text) = 0;
  // Status panel Panel (0 mode, 1 S/N, 2 carrier) of an open window.
  virtual void SetStatus(int Channel, int Panel, const QString& Text) = 0;
  virtual bool IsOpen(int Channel) const = 0;
  virtual void FreeAll() = 0;
};

class TMMVARIEngine : public TDigitalEngine {
public:
  // Channels, when given, outlives the engine; without it the sub-channels
  // are not shown.
  TMMVARIEngine(TDigitalEngineHost& Host, std::unique_ptr<TMMVARI> Control, std::unique_ptr<TEngineRadio> Radio,
                TMMVARIChannels* Channels = nullptr);
  ~TMMVARIEngine() override;

  TEngineType Type() const override { return etMMVari; }
  void Open() override;
  void Close() override;
  void TX() override;
  void RX() override;
  void RX_Now() override;
  void TX_Tone() override;
  QString ModeName() const override { return LogModePair().first; }
  QString SubModeName() const override { return LogModePair().second; }
  int Carrier() const override { return FControl->wRxCarrier(0); }
  bool UsesMixers() const override { return true; }
  void SetModeByName(const QString& Name) override;

  TMMVARI& Control() { return *FControl; }
  bool Available() const { return FControl->Unavailable().isEmpty(); }
  bool UseMMVariPort() const { return FUseMMVariPort; }
  const std::vector<double>& CurrentSpeeds() const { return FCurrentSpeeds; }
  int SpeedIndex() const { return FSpeedIndex; }
  int ViewIndex() const { return FViewIndex; }
  void SetViewIndex(int Value);

  // Keying port selection from the view settings.
  void ApplyMMVariPort();
  // Band-pass filter of the pressed BPF button (0 none, 1 500 Hz, 2 300 Hz,
  // 3 100 Hz half width) around the receive centre.
  bool CreateMMVARIFilter();
  void SetBPFButton(int Index);
  int BPFButton() const { return FBPFButton; }
  // Status panels 5, 7, 8, 9 from the control's state.
  void RefreshMMVARIIndicators();

  // Transmit carrier offset in Hz (-100..+100), "TX Offset".
  qint16 TxOffset() const { return FTxOffset; }
  void SetTxOffset(qint16 Value);
  // The strip's controls.
  void SelectMode(int Mode);
  void SelectSpeed(int Index);
  // The carrier texts of the combos; a text that is not a number keeps the old carrier.
  void SetRxCarrierText(const QString& Text);
  // Retunes the radio so that the signal at the receive carrier lands on Freq.
  void Align(int Freq);

private:
  std::pair<QString, QString> LogModePair() const;
  void ConnectEvents();
  void ApplyStoredKeys(const TQZIniFile& File);
  void StoreKeys(TQZIniFile& File) const;
  void TxOffsetStep();
  void UndoTxOffset();
  void PTT(bool On);
  void ModeEvent(int Channel, int Mode, const QString& ModeText);
  void SpeedEvent(int Channel, double Speed);
  void RxCarrierEvent(int Channel, int Freq);
  void RxCharEvent(int Channel, const QString& Text, int Code);
  void TxStateEvent(int State);
  void DrawFFTEvent();

  TDigitalEngineHost& FHost;
  std::unique_ptr<TMMVARI> FControl;
  std::unique_ptr<TEngineRadio> FRadio;
  TMMVARIChannels* const FChannels;
  TCwPttLease FPorts;
  bool FOpen = false;
  bool FUseMMVariPort = false;
  std::vector<double> FCurrentSpeeds;
  int FSpeedIndex = 0;
  int FViewIndex = 0;
  int FBPFButton = 0;
  qint16 FTxOffset = 0;
  bool FOffsetApplied = false;
  bool FSavedNET = false;
};

// The engine the program's factory for etMMVari makes: the platform's
// control, the active radio, and Channels' windows (outlives the engine).
std::unique_ptr<TDigitalEngine> MakeMMVARIEngine(TDigitalEngineHost& Host, TMMVARIChannels& Channels);
