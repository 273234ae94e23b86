#pragma once
// `TTrx`, the radio pair, and `TTrxData`, one radio: its back end (a
// TRadioBackEnd chosen by the stored `CATType`), the last known state of
// the radio, the conversion between reported and shown frequency, the change
// mask through which the windows learn what changed, and the saved state.
// The commands that set the radio are TrxCommands.cpp. Everything here runs
// on the main thread: a back-end thread only stores its readings and raises
// the radio's atomic `CATParamsChanged` flag, which the radio's 10 ms state
// timer takes up. What the radios tell the windows and programs above this
// layer they emit as signals; what they ask of them goes through
// TRadioQuestions, handed to the pair when it is made (without it: no
// digital window, no outside program, no contest).

#include "Utils/GlobalVariable.h"
#include "station/CWPTTPort.h"
#include "station/RadioBackEnd.h"
#include "station/RigParams.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class TCWLineHost;
class TQZIniFile;
class TTrxData;
class TGetCharThread;
class TWinKey2;

// ---- Change mask (ChangedData of DataChanged)
inline constexpr quint32 tdcFreqRx = 0x001;
inline constexpr quint32 tdcFreqTx = 0x002;
inline constexpr quint32 tdcRitOn = 0x004;
inline constexpr quint32 tdcXitOn = 0x008;
inline constexpr quint32 tdcSplitOn = 0x010;
inline constexpr quint32 tdcVfo = 0x020;
inline constexpr quint32 tdcRitOffset = 0x040;
inline constexpr quint32 tdcXitOffset = 0x080;
inline constexpr quint32 tdcTxOn = 0x100;
inline constexpr quint32 tdcMode = 0x200;
inline constexpr quint32 tdcBandTx = 0x400;
inline constexpr quint32 tdcBandRx = 0x800;
// Every window refreshes everything.
inline constexpr quint32 tdcAll = 0xFFF;

enum TModeFrom : quint8 { mfManual, mfRadio, mfBandMap };
enum TOnSpotClick : quint8 { scFreq, scModeFreq, scFreqMode, scModePauseFreq, scFreqPauseMode };

using TOnTrxDataChange = std::function<void(TTrxData* Sender, quint32 ChangedData)>;

// The outside-program bridge in use (one at most).
struct TExtProgMode {
  bool UseModeFromExtProg = false;
  QString Mode;
  quint32 ModeTrx = StateUnknown;  // ExtProgCustomMode, ExtProgBandMapMode, or a radio mode word
};
inline constexpr quint32 ExtProgCustomMode = 0x80000000;
inline constexpr quint32 ExtProgBandMapMode = 0x90000000;

// What a radio asks of the windows and programs above this layer. Main
// thread.
class TRadioQuestions {
public:
  virtual ~TRadioQuestions() = default;
  // The digital-mode window exists and is its active modem.
  virtual bool DigitalWindowActive() const = 0;
  // The outside program in use is of the mode group "DIGITAL".
  virtual bool ExtProgIsDigital() const = 0;
  // The main form's "Use External program" item is checked.
  virtual bool UseExternalProgram() const = 0;
  // The bridge in use in Mode; false when there is none.
  virtual bool ExtProgMode(TExtProgMode& Mode) const = 0;
  // The open contest's modes; empty without a contest.
  virtual QStringList ContestModeList() const = 0;
};

class TTrxData : public QObject {
  Q_OBJECT

public:
  // Questions, when given, must outlive the radio; so must Lock, the
  // program's frequency lock.
  explicit TTrxData(int ANumberRadio, const TRadioQuestions* Questions = nullptr, TFreqLock* Lock = nullptr);
  ~TTrxData() override;

  // ---- Lifecycle
  // Opens the back end of the stored CAT type, or BackEnd when one is given
  // (CATType then is its type); a back end that does not open is reported
  // and the radio goes on without CAT.
  void OpenRadio(std::unique_ptr<TRadioBackEnd> BackEnd = nullptr);
  void CloseRadio();
  // The state timer pulls readings (polled back ends) / stops pulling.
  void Start();
  void Stop();
  void RestoreData();
  void SaveData();
  void CheckWorkWithExtProg();

  // ---- Readings
  void LogDataChange(quint64 inFreq, quint64 inFreqA, quint64 inFreqB, quint32 inModeTrx, quint32 inTxOn,
                     quint32 inRitOn, quint32 inXitOn, quint32 inSplitOn, quint32 inVfo, qint32 inRitOffset,
                     qint32 inXitOffset);
  // A reading of the back end, with the link change it shows.
  void ReGetDataFromCAT();
  void RefreshWindows();

  // ---- CW and PTT port records
  void OpenCwPtt();
  void CloseCwPtt();
  bool CWPortOpened() const { return FCWData.PortHandle != InvalidPortHandle; }
  // What the lines are handed to and report to (TrxCWPTT.cpp); null: none.
  void SetCWLineHost(TCWLineHost* Host) { FCWLineHost = Host; }
  bool PTTPortOpened() const { return FPTTData.PortHandle != InvalidPortHandle; }
  // The CW send thread (TrxSendThread.cpp): started only while the CW
  // window exists; stopping waits for its end; the thread's end switches the
  // radio to receive after the window's RX delay.
  void StartTXThread();
  void StopTXThread();
  void PauseTXThread();
  // A send thread runs and has not ended yet.
  bool HasTXThread() const;
  // The radio's WinKeyer while its CW line is one; null otherwise.
  TWinKey2* WinKey() const { return FWinKey.get(); }
  // The keying server's thread priority for "STARTCW": CWPriority of the
  // radio settings file, written by the radio setup (0 ... 3, default 0).
  int CWPriority() const;
  const TCWPTTData& CWData() const { return FCWData; }
  const TCWPTTData& PTTData() const { return FPTTData; }
  bool PTTviaCAT() const { return FPTTData.PortType == cwpttPTTviaCAT; }
  TCWPTTPortType CWPortType() const { return FCWData.PortType; }
  TCWPTTPortType PTTPortType() const { return FPTTData.PortType; }

  // ---- Commands (TrxCommands.cpp)
  void SetTrxFreqRx(quint64 Value) { ConvertSetFreq(Value, true); }
  // The same for a clicked spot: a TCI radio set to do so centres its
  // panorama on it.
  void SetTrxFreqRxFromSpot(quint64 Value);
  void SetTrxFreqTx(quint64 Value) { ConvertSetFreq(Value, false); }
  void SetTrxMode(quint32 Value);
  void SetModeName(const QString& Mode, quint64 inFreq);
  void SetSplitOn(bool Value);
  void SetRitOn(bool Value);
  void SetXitOn(bool Value);
  void SetVfo(quint32 Value);
  void SetTxOn(bool Value);
  void SetTune(bool Value);
  void SendCustomCommand(const QByteArray& Command, const QByteArray& Deliver);
  void SetSplitFreq(qint32 FreqSplit);
  void SetCarrierFreq(quint32 Value);
  void SetModeFrom(TModeFrom Value);

  // ---- State
  int NumberRadio() const { return FNumberRadio; }
  // "CATSetup" for radio 1, "CATSetup2" for radio 2.
  QString CATSection() const;
  quint64 TrxFreqRx() const { return FFreqRx; }
  quint64 TrxFreqTx() const { return FFreqTx; }
  QString TrxBandRx() const { return FBandRx; }
  QString TrxBandTx() const { return FBandTx; }
  quint32 CarrierFreq() const { return FCarrierFreq; }
  qint32 DigitalFreqOffset() const { return FDigitalFreqOffset; }
  void SetDigitalFreqOffset(qint32 Value) { FDigitalFreqOffset = Value; }
  // The shown mode name; "CW R" reads as "CW".
  QString TrxModeName() const;
  quint32 TrxMode() const { return FModeTrx; }
  // "DIGITAL" while the digital-mode window is active, else the mode group.
  QString TrxDXCCMode() const;
  bool RitOn() const { return FRitOn == ParamBit(pmRitOn); }
  bool XitOn() const { return FXitOn == ParamBit(pmXitOn); }
  bool SplitOn() const { return FSplitOn == ParamBit(pmSplitOn); }
  bool TxOn() const { return FTxOn == ParamBit(pmTx); }
  quint32 Vfo() const { return FVfo; }
  qint32 RitOffset() const { return FRitOffset; }
  qint32 XitOffset() const { return FXitOffset; }
  // True while the back end's own port is open.
  bool Connected() const { return FBackEnd->Connected(); }
  TModeFrom ModeFrom() const { return FModeFrom; }
  bool Tune() const { return FTune; }
  bool LSB() const;
  bool CWReverse() const { return FModeName == QLatin1String("CW R"); }
  bool IsDigWinActive() const;
  // The open contest's modes; empty without a contest.
  QStringList ContestModes() const;
  TCATLink CATLink() const { return FBackEnd->Link(); }
  // What the back end in use (without a radio when none is open) can do.
  bool Has(TRadioCapability Capability) const { return FBackEnd->Has(Capability); }
  // The back end in use (without a radio when none is open), for what the
  // radio keys or shows itself: CW, its panorama's DDS and spots. It is
  // replaced when the radio opens or closes, so it is not kept.
  TRadioBackEnd& BackEnd() const { return *FBackEnd; }
  TQZIniFile* CATSetupFile() const { return FCATSetupFile.get(); }

  QString ModeNameDigitalWindow;
  QString SubModeNameDigitalWindow;
  quint32 ModeTrxDigitalWindow = StateUnknown;
  quint8 CATType = ctUnopened;
  quint32 TransverterFreq = 0;  // kHz
  quint32 UsedFREQ = ParamBit(pmFreq);
  TNoRadioData NoRadioData;
  TOnSpotClick OnSpotClick = scModeFreq;
  // Raised by a back-end thread when it has new values.
  std::atomic<bool> CATParamsChanged{false};

  // The names of the back ends changed in the radio setup: the radio menus
  // are redrawn (BackEndChanged).
  void BackEndNamesChanged();
  // Command to the CW keying server (CWServerCommand); any thread.
  void SendToCWServer(const QString& Command) { emit CWServerCommand(Command); }

signals:
  // While the program runs: what changed (the change mask).
  void DataChanged(TTrxData* Sender, quint32 ChangedData);
  // A step of opening or closing for the start-up window.
  void StartupLine(const QString& Line);
  // A command to the CW keying server ("CW_ON1", "STOPCW1", ...).
  void CWServerCommand(const QString& Command);
  // While the program runs: the radio opened a back end or the names of
  // its back ends changed; the link shown changed (CATLink).
  void BackEndChanged();
  void CATLinkChanged();
  // Every reading that changed something, in the radio's raw terms.
  void Reported(const TRadioReading& Reading);
  // The radio closes its back end.
  void Closing();
  // What the back end tells on its own (TRadioBackEnd's signals).
  void LinkUpChanged(bool Up);
  void PanoramaSpotClicked(const QString& Call, quint64 FreqHz);
  void KeySpeedReported(int Speed);

private:
  void ConnectBackEnd();
  void ResetShownState();
  bool OpenBackEnd(std::unique_ptr<TRadioBackEnd> BackEnd);
  void CloseBackEnd();
  void LogReading(const TRadioReading& R);
  void ShowLinkChange();
  void SetFreqFlags(quint32 Readable, quint32 Writeable);
  void OpenSettingsFiles();
  void OpenCATSetupFile(const QString& BackEndName);
  void FreeSettingsFiles();
  void StateTimerTick();
  quint32 ReadingChanges(quint32 inTxOn, quint32 inRitOn, quint32 inXitOn, quint32 inSplitOn, quint32 inVfo,
                         qint32 inRitOffset, qint32 inXitOffset);
  void ChooseFrequencies(quint64 inFreq, quint64 inFreqA, quint64 inFreqB, quint64& Rx, quint64& Tx) const;
  quint32 StoreFrequency(quint64 Freq, quint64& Stored, QString& Band, quint32 FreqBit, quint32 BandBit);
  void KeepLockedFrequency();
  quint32 ModeChanges(quint32 inModeTrx);
  bool ModeNameAndWanted(quint32 inModeTrx, QString& Name, quint32& Wanted) const;
  void BandPlanMode(QString& Name, quint32& Wanted) const;
  bool DigitalInUse() const;
  // TrxCommands.cpp
  void ConvertSetFreq(quint64 Freq, bool IsRx);
  void SetFreqOnBackEnd(quint64 RadioFreq, TRigParam Param);
  void ReadAfterCommand();
  void SetTxOnCAT(quint32 Word);
  void SendCustomPiece(const QByteArray& Piece);
  void SetModeAndWait(quint32 Mode);
  void TuneOn();
  void TuneOff();
  int TuneType() const;
  bool TunesByCommand() const;
  void ReadingWithTx(quint32 TxWord);
  // CW and PTT ports (TrxCWPTT.cpp).
  void SetupCWPTTPort(TCWPTTData& Data);
  void SetupSerialLine(TCWPTTData& Data);
  void HandCWLineToServer(TCWPTTData& Data, int Fd, bool CloseSource);
  void SetupWinKey(TCWPTTData& Data);
  void TXThreadEnded();
  TCWPTTBackEnd CWPTTBackEnd() const;
  void PortsOpenChanged(bool Opened);

  const int FNumberRadio;
  const TRadioQuestions* const FQuestions;
  TFreqLock* const FFreqLock;
  std::unique_ptr<QObject> FHandle;  // context of the deferred mode command
  // Counts the back ends closed; a deferred mode command asked for by a
  // reading of a back end that has since been closed is dropped.
  quint32 FBackEndGeneration = 0;
  TCWPTTData FCWData, FPTTData;
  TCWLineHost* FCWLineHost = nullptr;
  bool OnePortCW_PTT = true;
  quint64 FFreqRx = 0, FFreqTx = 0;
  qint32 FRitOffset = 0, FXitOffset = 0;
  bool FFreq_Readable = false, FFreq_Writeable = false, FFreqA_Readable = false, FFreqA_Writeable = false,
       FFreqB_Readable = false, FFreqB_Writeable = false;
  quint32 FCarrierFreq = 0;
  qint32 FDigitalFreqOffset = 0;
  QString FModeName;
  quint32 FModeTrx = StateUnknown;
  QString FBandRx, FBandTx;
  quint32 FRitOn = ParamBit(pmRitOff), FXitOn = ParamBit(pmXitOff), FSplitOn = ParamBit(pmSplitOff),
          FTxOn = ParamBit(pmRx), FVfo = StateUnknown;
  TModeFrom FModeFrom = mfBandMap;
  bool FTune = false;
  bool FSpotClickFreq = false;
  bool FNotCheckRxTX = false;
  std::unique_ptr<QTimer> FCATParamTimer;
  bool FWorkWithExtProg = false;
  TCATLink FShownLink = clkNone;
  std::unique_ptr<TQZIniFile> FCATSetupFile;
  TQZIniFile* FTrxViewSetupFile = nullptr;  // the view's own store or FOwnViewSetupFile
  std::unique_ptr<TQZIniFile> FOwnViewSetupFile;
  std::unique_ptr<TRadioBackEnd> FBackEnd;
  std::unique_ptr<TWinKey2> FWinKey;
  std::unique_ptr<TGetCharThread> FGetCharThread;
  bool FTXThreadEnded = true;
};

class TTrx : public QObject {
  Q_OBJECT

public:
  // Both radios' DataChanged reaches Handler, and they ask Questions (when
  // given, it must outlive the pair); radio 1 is active.
  explicit TTrx(TOnTrxDataChange Handler, const TRadioQuestions* Questions = nullptr);
  ~TTrx() override;

  // Radio 2 for Index 2, radio 1 for any other Index.
  TTrxData* GetData(int Index) const;
  TTrxData* Active() const { return FActive; }
  void SetActive(TTrxData* Value);
  void ChangeActive();
  // Both radios' TCWLineHost (TrxCWPTT.cpp).
  void SetCWLineHost(TCWLineHost* Host);
  // The digital window closes and opens its modem again, so it takes a new
  // radio link or new settings (DigitalModemSwitch false, then true).
  void ReactivateDigitalWindow();
  // The program's frequency lock.
  TFreqLock& FreqLock() { return FFreqLock; }

signals:
  // The digital window's modem is switched off or on, around a change of
  // the radio it works with.
  void DigitalModemSwitch(bool On);
  // After the active radio changed.
  void ActiveChanged();

private:
  const TRadioQuestions* const FQuestions;
  TFreqLock FFreqLock;
  std::unique_ptr<TTrxData> FData[2];
  TTrxData* FActive = nullptr;
};

// "CATSetup" for radio 1, "CATSetup" + the number for any other radio.
QString RadioCATSection(int NumberRadio);

// The radio settings file of a radio: zelqo_view.ini in the current view's
// folder when the radio's settings follow the view (LinkToViews of its
// section "Radio<n> Setup" in the main settings), else in INI/.
QString RadioSettingsFileName(int NumberRadio);

// The program's radio pair: made by the main form at start-up and freed at
// shutdown; null outside that time. Main thread.
TTrx* Trx();
void CreateTrx(TOnTrxDataChange Handler, const TRadioQuestions* Questions = nullptr);
void FreeTrx();
