#pragma once
// The main form's side of the radio pair, without its windows: the handler
// of both radios' change reports (`GlobalCatProc`) with the reactions to a
// receive-frequency change (local spot, clearing the QSO entry's call,
// picking up a spot, the `<RadioInfo>` broadcast, the focus timer), the
// transmit, mode and band change procedures, the opening and closing of a
// radio's connection (`ReInitCAT`, `InitCAT`, `DeinitCAT`), the switch of a
// radio's back end (hot-key commands 500 to 555) and the radio steps of the
// views. The main form owns one object; what the reactions ask of the
// windows above this layer goes through TRadioFormQuestions (none: no entry,
// no spots), and what they tell those windows is emitted, for app/ to
// connect. Main thread only.

#include "Utils/GlobalVariable.h"
#include "station/Trx.h"

#include <QObject>
#include <QString>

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

// What the reactions ask of the QSO entry (or the contest window while it
// is open) and of the spots.
class TRadioFormQuestions {
public:
  virtual ~TRadioFormQuestions() = default;
  // The entry's call; false when it holds none.
  virtual bool EntryCall(TEntryCall& Call) const = 0;
  // Menu items checked in the contest window or the QSO entry.
  virtual bool AutoInsertCallToSpot() const = 0;
  virtual bool AutoClearCallField() const = 0;
  // The QSO entry's AutoInsertSpotMenu, or the contest window is open.
  virtual bool AutoInsertSpot() const = 0;
  // A window holds the active call.
  virtual bool ActiveCallWindowExists() const = 0;
  // The youngest-enough spot with a call nearest to FreqHz within Tolerance.
  virtual bool FindSpot(quint64 FreqHz, int Tolerance, TSpotPick& Spot) const = 0;
};

class TMainFormRadio : public QObject {
  Q_OBJECT

public:
  // Questions, when given, must outlive this object; RadioQuestions go to
  // the radio pair.
  explicit TMainFormRadio(const TRadioFormQuestions* Questions = nullptr,
                          const TRadioQuestions* RadioQuestions = nullptr);
  ~TMainFormRadio() override;

  // ---- The radio pair over the program's life
  // Makes the pair, bound to GlobalCatProc.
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

signals:
  // ---- The QSO entry (or the contest window while it is open)
  // The active radio reported changes (the windows that follow it first,
  // then the entry).
  void ActiveRadioReported(TTrxData* Radio, quint32 ChangedData);
  // The active radio's mode or band changed.
  void ActiveModeChanged();
  void ActiveBandChanged();
  // The entry's call is cleared (no frequency, no focus move, as from a
  // spot).
  void EntryCallToClear();
  // The call field takes the focus again (the grab-focus timer).
  void FocusWanted();

  // ---- Spots
  // The entry's call stays behind as a local spot.
  void LocalSpot(const QString& Call, const QString& Mode, quint64 FreqHz);
  // The radio is tuned to Spot: it goes into the entry without tuning.
  void SpotPicked(const TSpotPick& Spot);

  // ---- The windows of the later subsystems
  // The active radio's receive frequency changed.
  void ActiveRxFreqChanged(quint64 FreqRxHz);
  // A radio's frequency or split changed (its band map follows).
  void FreqOrSplitChanged(int NumberRadio, TTrxData* Radio, quint32 ChangedData);
  // The active radio switched transmit.
  void ActiveTxChanged();
  // The band of radio NumberRadio changed (its band map), then any band.
  void RadioBandChanged(int NumberRadio);
  void BandChanged();
  // The wait window while a back end opens.
  void BackEndOpening(const QString& Text);
  void BackEndOpened();

private:
  void ReceiveFreqReactions(TTrxData* Radio);
  void FollowCall(TTrxData* Radio, int Tolerance, const TEntryCall& Entry);
  void PickUpSpot(TTrxData* Radio, int Tolerance);
  void SendRadioInfo(TTrxData* Radio);
  void ActiveRadioChanged(TTrxData* Radio, quint32 ChangedData);
  int ToleranceFor(const TTrxData* Radio) const;
  bool IsActiveOrAny(int NumberRadio) const;
  void WriteRadioCATType(int NumberRadio, int CATType);

  const TRadioFormQuestions* const FQuestions;
  const TRadioQuestions* const FRadioQuestions;
};
