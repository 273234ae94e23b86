#pragma once
// The link to one outside operating program (WSJT-X, JTDX, MSHV and the
// others): the common base `TExtProgData` starts the program from its
// configured path or adopts a copy of it that already runs (same user, same
// executable), watches its process, applies the radio arrangements for the
// program, and carries the QSO values both ways with repeats suppressed. At
// most one link exists; it is reached through ActiveExtProg(). A link frees
// itself by a queued deleteLater when its program ends, so the timer handler
// that noticed it returns first. Main thread only, except that a receive
// thread may set Transmitting.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>

class TDigitalLinks;
class TQZIniFile;
class TTrxData;

enum TExtProgKindCode : qint8 {
  epNone = -1,
  epWSJT = 0,
  epJTDX = 1,
  epMSHV = 2,
  epTrueTTY = 3,
  epCWType = 4,
  epCWGet = 5,
  epFldigi = 6,
  epDM780 = 7,
  epMixW = 8,
};

// The program's name, which is also its settings section; "" for epNone.
QString ExtProgName(qint8 Kind);

// Radio mode codes of the link (`FModeTrx`).
inline constexpr quint32 ModeTrxNotChange = 1;
// The code of a "RadioMode" text ("CW", "USB", ..., "CUSTOM", "BANDMAP");
// ModeTrxNotChange for "Not change" and any other text.
quint32 RadioModeForExtProgCode(const QString& RadioMode);

// The values of the placeholders of a program's parameters.
struct TExeParamValues {
  QString MyCall;   // [MYCALL]
  QString MyQTH;    // [MYQTH]
  QString MyLoc;    // [MYLOC]
  QString LogName;  // [LOGNAME]
};
// ExeParam split into arguments once (blanks separate, double quotes group),
// then the placeholders replaced in each argument. No shell sees the result,
// so a value with blanks or quotes stays one argument as it is.
QStringList ExpandExeParams(const QString& ExeParam, const TExeParamValues& Values);
// The placeholders' values of this station and Links' open log.
TExeParamValues CurrentExeParamValues(const TDigitalLinks& Links);

// Whether the process lives (a process that ended but was not reaped yet
// counts as ended).
bool ExtProgProcessLives(quint32 Pid);

class TExtProgData : public QObject {
public:
  // Links outlives the link.
  TExtProgData(qint8 Kind, TDigitalLinks& Links);
  // `Destroy`: the end of the link (see the .cpp).
  ~TExtProgData() override;

  virtual void BeforeRunExtProg() {}
  // Runs before every entry line the log sends to the link; the links that
  // exchange a file rewrite it here.
  virtual void BeforeSendField() {}
  // Starts or adopts the program of the kind's settings in MainIni; false
  // (after telling the operator) when it could not.
  bool RunExtProg(const TQZIniFile& MainIni);
  // A program already running that the link reached by its own means is
  // watched like one it started (Pid 0: nothing to watch).
  void AdoptProgram(quint32 Pid);
  void Start(bool UseModeFromExtProg, const QString& RadioModeForExtProg, const QString& ModeCustomCommand,
             const QString& BeforeOpenCommand, const QString& AfterCloseCommand, bool UseFreqFromExtProg,
             const QString& OpenViewName);
  void ClearHandle();
  // True while the watched program lives; when it ended the link stops its
  // timer and frees itself later.
  bool CheckPID();

  qint8 Kind() const { return FExtProgram; }
  TDigitalLinks& Links() const { return FLinks; }
  // The general view the link works in; empty when it has none.
  QString ViewName() const { return FViewName; }
  quint32 PID() const { return FPID; }
  bool ProcessWatched() const { return FCheckExtProgram; }

  // ---- Values from the log side (pushed to the program where it can take
  // them; there are no outside edit windows on this system).
  QString Call() const { return FCall; }
  void SetCall(const QString& Value);
  void SetField(const QString& FieldName, const QString& Value);
  QString Field(const QString& FieldName) const;
  QString Mode() const { return FMode; }
  QString SubMode() const { return FSubMode; }
  void SetMode(const QString& Value);
  quint32 ModeTrx() const { return FModeTrx; }
  bool UseModeFromExtProg() const { return FUseModeFromExtProg; }
  bool UseFreqFromExtProg() const { return FUseFreqFromExtProg; }
  qint64 Freq() const { return FFreq; }
  void SetFreq(qint64 Value);
  quint32 CarrierFreq() const { return FCarrierFreq; }
  void SetCarrierFreq(quint32 Value);
  bool Transmitting() const { return FTransmitting.load(); }
  void SetTransmitting(bool Value) { FTransmitting = Value; }

  // ---- Values from the program into the QSO entry, each only when it
  // differs from the last one received.
  void SetCall_QSOEntry(const QString& Value);
  // Name, QTH, Locator, RSTS, RSTR, Info, State, County, IOTA or Via.
  void SetField_QSOEntry(const QString& FieldName, const QString& Value);

protected:
  // A log-side value for the program's own field (Call, Name, QTH, Locator,
  // RSTS, RSTR or Info); links that can write into their program do so.
  virtual void PushToProgram(const QString& FieldName, const QString& Value)
  {
    Q_UNUSED(FieldName);
    Q_UNUSED(Value);
  }
  QTimer* WorkTimer() { return &FWorkTimer; }
  // The link ends: it is freed once control returns to the event loop.
  void FreeLater();

private:
  bool Run(const QString& Path, const QStringList& Params, bool CheckAlreadyRun);
  void ApplyRadioCommands();

  qint8 FExtProgram;
  TDigitalLinks& FLinks;
  quint32 FPID = 0;
  QString FViewName;
  bool FCheckExtProgram = false;
  // Current and last received values of the entry lines, by field name.
  QHash<QString, QString> FValues;
  QHash<QString, QString> FLastValues;
  QString FCall, FLastCall, FMode, FSubMode, FLastMode, FModeCustomCommand;
  quint32 FModeTrx = ModeTrxNotChange;
  std::atomic<bool> FTransmitting{false};
  bool FDecoding = false;
  qint64 FFreq = 0;
  quint32 FCarrierFreq = 0;
  bool FUseModeFromExtProg = false;
  bool FUseFreqFromExtProg = false;
  QString FBeforeOpenCommand, FAfterCloseCommand;
  bool IsCallSet = false;
  bool FFreeing = false;
  QTimer FWorkTimer;
};

// The active link; null when none runs.
TExtProgData* ActiveExtProg();
void SetActiveExtProg(TExtProgData* Link);

// An entry line changed: its value goes to the active link ("Call", "Name",
// "QTH", "Locator", "RSTS", "RSTR", "Info", "State", "County", "IOTA", "Via",
// "Mode"); any other name and no link do nothing.
void SendFieldToExtProg(const QString& FieldName, const QString& Value);
