#pragma once
// The main form's side of the radio pair, without its windows: the handler
// of both radios' change reports (`GlobalCatProc`) with the reactions to a
// receive-frequency change (local spot, clearing the QSO entry's call,
// picking up a spot, the `<RadioInfo>` broadcast, the focus timer), the
// transmit, mode and band change procedures, the opening and closing of a
// radio's connection (`ReInitCAT`, `InitCAT`, `DeinitCAT`), the switch of a
// radio's back end (hot-key commands 500 to 555) and the radio steps of the
// views. The main form owns one object and registers its windows through
// TRadioFormHooks; an unregistered hook is a window that is not open. Main
// thread only.

#include "Utils/GlobalVariable.h"
#include "station/Trx.h"

#include <QString>

#include <functional>

// The QSO entry's call and the receive frequency at which it was entered.
struct TEntryCall {
  QString Call;
  quint64 FreqHz = 0;
  bool FromSpot = false;
};

// A spot the radio is tuned to.
struct TSpotPick {
  QString Call;
  QString Info;
  QString Mode;
  quint64 FreqHz = 0;
};

// Tune tolerances in Hz by mode group (section SpotMachine of the main
// settings).
struct TTuneTolerance {
  int CW = 300;  // also every group other than PHONE and DIGITAL
  int Phone = 300;
  int Digital = 300;
};

struct TRadioFormHooks {
  // ---- The QSO entry (or the contest window while it is open)
  std::function<void(TTrxData* Sender, quint32 ChangedData)> EntryCatProc;
  std::function<void()> EntryModeChangeProc;
  std::function<void()> EntryBandChangeProc;
  // The entry's call; false when it holds none.
  std::function<bool(TEntryCall& Call)> EntryCall;
  // Menu items checked in the contest window or the QSO entry.
  std::function<bool()> AutoInsertCallToSpot;
  std::function<bool()> AutoClearCallField;
  // The QSO entry's AutoInsertSpotMenu, or the contest window is open.
  std::function<bool()> AutoInsertSpot;
  // Clears the entry's call (no frequency, no focus move, as from a spot).
  std::function<void()> ClearEntryCall;
  // A window holds the active call.
  std::function<bool()> ActiveCallWindowExists;

  // ---- Spots
  std::function<void(const QString& Call, const QString& Mode, quint64 FreqHz)> InsertLocalSpot;
  // The youngest-enough spot with a call nearest to FreqHz within Tolerance.
  std::function<bool(quint64 FreqHz, int Tolerance, TSpotPick& Spot)> FindSpot;
  // Puts the spot into the entry without tuning the radio.
  std::function<void(const TSpotPick& Spot)> InsertSpot;

  // ---- The main form and the windows of the later subsystems, each when open
  std::function<void()> RestartGrabFocusTimer;
  std::function<QString()> ActiveRotorName;
  // Frequency, cluster, band review, own-spots, beacons and spectrum windows.
  std::function<void(TTrxData* Sender, quint32 ChangedData)> FollowerCatProc;
  // The digital window's and the send-spot window's receive frequency.
  std::function<void(quint64 FreqRxHz)> RxFreqWindows;
  std::function<void(int NumberRadio, TTrxData* Sender, quint32 ChangedData)> BandMapsCatProc;
  std::function<void()> TxOnChangeProc;  // the CW window
  // Frequency, worked/confirmed, digital and WSJT-X active-calls windows.
  std::function<void()> ModeChangeWindows;
  // Worked/confirmed, cluster and WSJT-X active-calls windows.
  std::function<void()> BandChangeWindows;
  std::function<void(int NumberRadio)> BandMapsBandChange;
  std::function<void()> HamCAPChangeBand;
  // The wait window while a back end opens.
  std::function<void(const QString& Text)> ShowWait;
  std::function<void()> CloseWait;
};

class TMainFormRadio {
public:
  explicit TMainFormRadio(TRadioFormHooks Hooks);
  ~TMainFormRadio();
  TMainFormRadio(const TMainFormRadio&) = delete;
  TMainFormRadio& operator=(const TMainFormRadio&) = delete;

  // ---- The radio pair over the program's life
  // Makes the pair, bound to GlobalCatProc; registers the frequency lock.
  void CreateTrx();
  void FreeTrx();
  // View applied: re-opens the radios that are unopened or follow the view
  // (AtStartup: both), restores both and sets the active radio.
  void RestoreTrx(bool AtStartup);
  // View closed: readings stopped, transmit off, state saved; Closing also
  // closes both connections.
  void StopTrx(bool Closing);
  void StartTrxTimers();
  void StopTrxTimers();
  void RefreshTrxWindows();

  // ---- Reports of the radios
  void GlobalCatProc(TTrxData* Sender, quint32 ChangedData);
  // NumberRadio 0: whichever is active; otherwise only the active radio
  // (the band maps follow their own radio).
  void GlobalTxOnChangeProc(int NumberRadio);
  void GlobalModeChangeProc(int NumberRadio);
  void GlobalBandChangeProc(int NumberRadio);

  // ---- Connections
  void ReInitCAT(int NumberRadio, bool ReInit);
  void InitCAT(int NumberRadio);
  void DeinitCAT(int NumberRadio);
  // Hot-key commands 500 to 555: false for any other number.
  bool SwitchRadioCATType(int Command);
  // The QSO entry's radio menu: "RovAD", "OmniRig", "TCI", "Hamlib",
  // "Flrig", "No Radio" for the active radio.
  void SelectRadioBackEnd(const QString& Name);
  // 1 or 2; remembered as the view's MainSetup/ActiveTrxData.
  void SetActiveRadio(int NumberRadio);
  // The active radio as the view's MainSetup/ActiveTrxData says (default 1).
  void SetActiveFromView();

  // ---- Main-form state read by the reactions
  bool BeforeInsertSpotChangeFreq = false;
  bool IsGrabFocusOnChangeFreq = false;
  TTuneTolerance TuneTolerance;
  // Re-reads the tune tolerances from the main settings.
  void ReadTuneTolerance();
  TFreqLock& FreqLock() { return FFreqLock; }

private:
  void ReceiveFreqReactions(TTrxData* Radio);
  void FollowCall(TTrxData* Radio, int Tolerance, const TEntryCall& Entry);
  void PickUpSpot(TTrxData* Radio, int Tolerance);
  void SendRadioInfo(TTrxData* Radio);
  void ActiveRadioChanged(TTrxData* Radio, quint32 ChangedData);
  int ToleranceFor(const TTrxData* Radio) const;
  bool IsActiveOrAny(int NumberRadio) const;
  void WriteRadioCATType(int NumberRadio, int CATType);

  TRadioFormHooks FHooks;
  TFreqLock FFreqLock;
};

// Serves the radio services of the program-wide settings (active receive
// frequency, per-frequency profiles) from the radio pair and the band plan.
void RegisterRadioServices();
