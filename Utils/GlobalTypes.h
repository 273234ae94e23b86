#pragma once
// `TActiveCall`, the call the operator is working on and the window that
// holds it, and `TMainFormCaption`, the main window's caption. When the
// active call changes, the object tells the rest of the program in a fixed
// order: information labels, maps, worked/confirmed statistics, look-up
// timers, contest plug-ins. The windows and services it reads and drives
// live in higher layers and register themselves in ActiveCallHooks() at
// start-up; tests register recording fakes. An empty hook is skipped (a
// value-giving one answers "nothing there"). Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

enum TActiveCallAction : quint8 {
  atActivate = 0,  // a window holding calls was activated, or the log moved
  atCall = 1,      // the call itself changed
  atState = 2,
  atCounty = 3,
  atIOTA = 4,
  atLocator = 5,
  atWFF = 6,
};

// Which kind of window holds the active call.
enum TActiveCallWindow : quint8 { acwNone, acwQSOEntry, acwContest, acwGrid, acwManualEditor, acwOther };

// The values of the log record shown in the grid or the manual editor.
struct TActiveCallRecord {
  QString Call;
  qint32 KeyField = -1;
  QString BandADIF;  // receive band
  quint64 Freq = 0;  // receive frequency in Hz
  QString Mode;
  // The position held for the record (grid only).
  double Lat = 0;
  double Lon = 0;
};

struct TActiveCallHooks {
  // ---- What the windows hold
  std::function<TActiveCallRecord()> GridRecord;
  std::function<TActiveCallRecord()> EditorRecord;
  // The call field of the contest window / of the QSO entry window; false
  // when that window is not open.
  std::function<bool(QString& Call)> ContestCall;
  std::function<bool(QString& Call)> EntryCall;
  // The active radio.
  std::function<quint64()> RadioRxFreq;
  std::function<QString()> RadioBandADIF;
  std::function<QString()> RadioMode;
  // The position of the call's country at today's date; false when the
  // country is not known.
  std::function<bool(const QString& Call, double& Lat, double& Lon)> CountryPosition;

  // ---- What the active call drives, in SetAction's order
  std::function<void()> RefreshEntryInfo;
  std::function<void()> ClearEntryInfo;
  std::function<void()> RefreshGridInfo;
  std::function<void()> ClearGridInfo;
  // The maps' DX station (an empty call: none, centred on Lat, Lon).
  std::function<void(const QString& Call, double Lat, double Lon)> ShowDXOnMaps;
  // The worked/confirmed window: restart the statistic of that name (empty:
  // all statistics), or stop them.
  std::function<void(const QString& Name)> StartWorkedConfirmedStatistic;
  std::function<void()> StopWorkedConfirmedStatistic;
  std::function<void()> StopLookUpTimers;
  std::function<void()> StartLookUpTimers;
  // The internet look-up handler at once (an empty call clears the callbook
  // windows).
  std::function<void()> RunInternetLookUp;
  std::function<void()> StartPrevQSOSearch;
  std::function<void()> ClearPartialCallWindow;
  // The contest plug-ins' notice (1: the active call, 2: the entry call).
  std::function<void(int Code)> NotifyPlugins;

  // ---- SetQSOEntryCall: where the entry call goes
  // Into the contest window's / the QSO entry's call field; false when that
  // window is not open.
  std::function<bool(const QString& Call)> PutCallInContest;
  std::function<bool(const QString& Call)> PutCallInEntry;
  std::function<void(bool Paused)> PausePartialCallSearch;
  std::function<void()> StopAutoCQ;
  std::function<void(const QString& Call)> PutCallInDigital;
  std::function<void(const QString& Call)> PutCallInQSLManager;
  std::function<void(const QString& Field, const QString& Text)> SendToDecoder;
  // Turns the active radio's rotator toward the call's country when one is
  // connected and set to follow entered calls (FromSpot false) or spots.
  std::function<void(const QString& Call, bool FromSpot)> TurnRotorToCall;
  std::function<void()> FocusEntry;
};
TActiveCallHooks& ActiveCallHooks();

// The name of the worked/confirmed statistic of a kind 1..6 ("Call",
// "StateOblast", "CountyRDA", "IOTA", "WWLocator", "WFF"); empty for any
// other kind, which means all statistics.
QString WorkedConfirmedStatisticName(int Kind);
void StartWorkedConfirmedStatistic(int Kind);

class TActiveCall {
public:
  TActiveCall() = default;

  // The window that holds the active call; a closed window reads as none.
  void SetForm(QObject* Value, TActiveCallWindow Kind);
  QObject* Form() const { return FForm.data(); }
  TActiveCallWindow FormKind() const { return FForm.isNull() ? acwNone : FFormKind; }
  TActiveCallAction Action() const { return FAction; }

  QString Call() const;
  QString GetQSOEntryCall() const;
  QString BandADIF() const;
  quint64 Freq() const;
  QString Mode() const;
  bool IsQSOEntryForm() const;

  void SetAction(TActiveCallAction Action);
  void SetQSOEntryCall(const QString& Value);
  void SetQSOEntryCallData(const QString& Call, quint64 Freq, bool SetFocus, bool FromSpot);
  // The operator typed the entry call at Freq: remembered, not from a spot.
  void SetQSOEntryCallTyped(quint64 Freq);

  QString QSOEntryCall() const { return FQSOEntryCall; }
  quint64 QSOEntryCallFreq() const { return FQSOEntryCallFreq; }
  bool QSOEntryCallFromSpot() const { return FQSOEntryCallFromSpot; }
  qint32 LastKeyField() const { return FLastKeyField; }

private:
  bool IsRecordWindow() const;
  TActiveCallRecord Record() const;
  // Step 2 of SetAction: false when the grid or editor record did not change.
  bool RecordChanged();
  void AnnounceCall(TActiveCallAction Action, const QString& Call);
  void AnnounceNoCall();
  // The call's country position, or the own position when none is known.
  void ShowCallAtCountry(const QString& Call);

  QPointer<QObject> FForm;
  TActiveCallWindow FFormKind = acwNone;
  TActiveCallAction FAction = atActivate;
  QString FQSOEntryCall;
  quint64 FQSOEntryCallFreq = 0;
  bool FQSOEntryCallFromSpot = false;
  qint32 FLastKeyField = -1;
  QString FLastCall;
};

// The one instance of the program.
TActiveCall& ActiveCall();

// The main window's caption: the build, the view, the station profile and
// the own call sign.
struct TMainFormCaption {
  QString FProfile;
  // The main window shows the caption (registered by the main window).
  std::function<void(const QString& Caption)> OnSetCaption;

  void SetCaption();
  void SetProfile(const QString& Value);
  // The location text of the current view.
  QString GetViewFile() const;
};
TMainFormCaption& MainFormCaption();

// "Zelqo3 (build 1234 at 2024-05-01) [view] <profile> CALL".
QString MainFormCaptionText(int Build, const QString& BuildDate, const QString& ViewLocation, const QString& Profile,
                            const QString& Callsign);
