#pragma once
// `TActiveCall`, the call the operator is working on and the window that
// holds it, and `TMainFormCaption`, the main window's caption. When the
// active call changes, the object tells the rest of the program in a fixed
// order by its signals: information labels, maps, worked/confirmed
// statistics, look-up timers, contest plug-ins. What it reads of the windows
// and radios above it it asks its TActiveCallSources, which app/ hands in
// once; without them nothing is open and the radio says nothing. Main thread
// only.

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

// What the active call asks of the windows and the radio above it.
class TActiveCallSources {
public:
  virtual ~TActiveCallSources() = default;
  // The log record shown in the grid / in the manual editor.
  virtual TActiveCallRecord GridRecord() const = 0;
  virtual TActiveCallRecord EditorRecord() const = 0;
  // The call field of the contest window / of the QSO entry window; false
  // when that window is not open.
  virtual bool ContestCall(QString& Call) const = 0;
  virtual bool EntryCall(QString& Call) const = 0;
  // The active radio.
  virtual quint64 RadioRxFreq() const = 0;
  virtual QString RadioBandADIF() const = 0;
  virtual QString RadioMode() const = 0;
  // The position of the call's country at today's date; false when the
  // country is not known.
  virtual bool CountryPosition(const QString& Call, double& Lat, double& Lon) const = 0;
  // Puts the call into the contest window's / the QSO entry's call field;
  // false when that window is not open.
  virtual bool PutCallInContest(const QString& Call) = 0;
  virtual bool PutCallInEntry(const QString& Call) = 0;
};

// The name of the worked/confirmed statistic of a kind 1..6 ("Call",
// "StateOblast", "CountyRDA", "IOTA", "WWLocator", "WFF"); empty for any
// other kind, which means all statistics.
QString WorkedConfirmedStatisticName(int Kind);

class TActiveCall : public QObject {
  Q_OBJECT
public:
  TActiveCall() = default;

  // Once at start-up (tests: their fakes, null afterwards).
  void SetSources(TActiveCallSources* Sources) { FSources = Sources; }
  // Forgets the window, the entry call and the record announced last.
  void Reset();

  // The window that holds the active call; a closed window reads as none.
  void SetForm(QObject* Value, TActiveCallWindow Kind);
  QObject* Form() const { return FForm.data(); }
  TActiveCallWindow FormKind() const { return FForm.isNull() ? acwNone : FFormKind; }
  TActiveCallAction Action() const { return FAction; }

  QString Call() const;
  QString GetQSOEntryCall() const;
  QString BandADIF() const;
  // The active radio's band, also while a log record holds the call.
  QString RadioBandADIF() const;
  quint64 Freq() const;
  QString Mode() const;
  bool IsQSOEntryForm() const;

  void SetAction(TActiveCallAction Action);
  void SetQSOEntryCall(const QString& Value);
  void SetQSOEntryCallData(const QString& Call, quint64 Freq, bool SetFocus, bool FromSpot);
  // The operator typed the entry call at Freq: remembered, not from a spot.
  void SetQSOEntryCallTyped(quint64 Freq);
  // A window below the entry is done with the keys: the entry takes focus.
  void FocusEntry() { emit FocusEntryAsked(); }

  QString QSOEntryCall() const { return FQSOEntryCall; }
  quint64 QSOEntryCallFreq() const { return FQSOEntryCallFreq; }
  bool QSOEntryCallFromSpot() const { return FQSOEntryCallFromSpot; }
  qint32 LastKeyField() const { return FLastKeyField; }

signals:
  // What the active call drives, in SetAction's order.
  void RefreshEntryInfoAsked();
  void ClearEntryInfoAsked();
  void RefreshGridInfoAsked();
  void ClearGridInfoAsked();
  // The maps' DX station (an empty call: none, centred on Lat, Lon).
  void ShowDXOnMapsAsked(const QString& Call, double Lat, double Lon);
  // The worked/confirmed window: restart the statistic of that name (empty:
  // all statistics), or stop them.
  void StartWorkedConfirmedStatisticAsked(const QString& Name);
  void StopWorkedConfirmedStatisticAsked();
  void StopLookUpTimersAsked();
  void StartLookUpTimersAsked();
  // The internet look-up handler at once (an empty call clears the callbook
  // windows).
  void RunInternetLookUpAsked();
  void StartPrevQSOSearchAsked();
  void ClearPartialCallWindowAsked();
  // The contest plug-ins' notice (1: the active call, 2: the entry call).
  void NotifyPluginsAsked(int Code);

  // SetQSOEntryCall without an entry or contest window: where the call goes.
  void PausePartialCallSearchAsked(bool Paused);
  void StopAutoCQAsked();
  void PutCallInDigitalAsked(const QString& Call);
  void PutCallInQSLManagerAsked(const QString& Call);
  void SendToDecoderAsked(const QString& Field, const QString& Text);
  // Turns the active radio's rotor toward the call's country when one is
  // connected and set to follow entered calls (FromSpot false) or spots.
  void TurnRotorToCallAsked(const QString& Call, bool FromSpot);
  void FocusEntryAsked();

private:
  bool IsRecordWindow() const;
  TActiveCallRecord Record() const;
  // Step 2 of SetAction: false when the grid or editor record did not change.
  bool RecordChanged();
  void AnnounceCall(TActiveCallAction Action, const QString& Call);
  void AnnounceNoCall();
  // The call's country position, or the own position when none is known.
  void ShowCallAtCountry(const QString& Call);
  void StartWorkedConfirmedStatistic(int Kind);

  TActiveCallSources* FSources = nullptr;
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
// The main window's caption; the main window shows each one it tells.
class TMainFormCaption : public QObject {
  Q_OBJECT

public:
  QString FProfile;

  void SetCaption();
  void SetProfile(const QString& Value);
  // The location text of the current view.
  QString GetViewFile() const;

signals:
  void CaptionChanged(const QString& Caption);
};
TMainFormCaption& MainFormCaption();

// "Zelqo3 (build 1234 at 2024-05-01) [view] <profile> CALL".
QString MainFormCaptionText(int Build, const QString& BuildDate, const QString& ViewLocation, const QString& Profile,
                            const QString& Callsign);
