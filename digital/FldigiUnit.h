#pragma once
// fldigi beside the log: one thin operation per fldigi XML-RPC method (each
// call on its own connection to 127.0.0.1 at FldigiPort(), any thread), the
// translation of fldigi's modem names to log modes, and `TFldigi_ExtProg`,
// the link that keeps fldigi's log fields and the QSO entry in step and logs
// what fldigi saves. The link's thread `TFldigiThread` polls fldigi every
// 100 ms and hands the values to the main thread while it waits; log-side
// writes are queued to that thread, so the main thread never waits on fldigi.
// Every operation tolerates a missing or older fldigi: a failed call (no
// connection, a fault such as "unknown method name" for rig.take_control,
// rig.release_control or log.set_notes in fldigi 4.1) gives an empty text or
// 0 and shows nothing.

#include "digital/UseExtPrograms.h"

#include "Utils/ThreadHelper.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

// fldigi's XML-RPC port; tests point it at their own fldigi.
inline constexpr quint16 DefaultFldigiPort = 7362;
quint16 FldigiPort();
void SetFldigiPort(quint16 Port);

// A process of this user whose executable is fldigi runs. The executable
// is matched by its file name "fldigi"; tests watch their own copy by its
// full path instead.
bool IsFldigiRunning();
void SetFldigiExeName(const QString& NameOrPath);
quint32 FldigiProcessId();
// fldigi runs in its full layout, which has a locator field to read.
bool FldigiHasLocatorField();
// fldigi answers on its XML-RPC port: a running fldigi is used as it is,
// whatever program path the settings hold.
bool FldigiAnswers();
// Why fldigi cannot be started from ExePath ("" when it can): no path set,
// or no such file.
QString FldigiStartProblem(const QString& ExePath);

// ---- Parameters: one value each, texts with "&", "<" and ">" escaped.
QString FldigiTextParam(const QString& Text);
QString FldigiBoolParam(bool Value);
QString FldigiIntParam(int Value);
QString FldigiFreqParam(qint64 Hz);

// The whole reply of Method; empty when the call failed or fldigi answered
// a fault.
QByteArray FldigiCall(const QString& Method, const QString& Params = QString());
// The text of a reply's value (a <string> element or a bare value, entities
// replaced, Base64 decoded), read as UTF-8.
QString FldigiReplyText(const QByteArray& Reply);

// ---- Operations
QString FldigiVersion();
QString FldigiConfigDir();
void FldigiTerminate();
void FldigiRigTakeControl();
void FldigiRigReleaseControl();
void FldigiRigSetMode(const QString& Mode);
void FldigiMainTx();
void FldigiMainAbort();
void FldigiMainTune();
void FldigiMainSetReverse(bool Value);
void FldigiMainSetWfSideband(const QString& Sideband);
qint64 FldigiMainGetFrequency();
void FldigiMainSetFrequency(qint64 Hz);
// "tx", "rx", "tune", ...; empty when the call failed.
QString FldigiMainGetTrxStatus();
bool FldigiIsTransmitting();
QString FldigiModemGetName();
int FldigiModemGetCarrier();
void FldigiModemSetCarrier(int Hz);
QString FldigiRxGetData();
QString FldigiTxGetData();
void FldigiTextAddTx(const QString& Text);
void FldigiTextClearTx();

// fldigi's log fields.
enum TFldigiLogField { flfCall, flfName, flfQTH, flfRstIn, flfRstOut, flfNotes, flfLocator };
// The field's name in the method names ("call", "rst_in", ...).
QString FldigiLogFieldName(TFldigiLogField Field);
// "log.get_<field>" and "log.set_<field>".
QString FldigiLogGet(TFldigiLogField Field);
void FldigiLogSet(TFldigiLogField Field, const QString& Value);

// The log's mode and sub-mode of an fldigi modem name; a name that is not
// in the table is the mode as it stands, with no sub-mode.
void FldigiModeToLogMode(const QString& FldigiMode, QString& Mode, QString& SubMode);

// What the polling thread read in one round.
struct TFldigiPoll {
  QString Call, Name, QTH, RSTR, RSTS, Notes, Locator;
  bool HasLocator = false;
  QString Mode;
  quint64 Freq = 0;
  quint32 CarrierFreq = 0;
};

class TFldigi_ExtProg;

class TFldigiThread : public TThread {
public:
  explicit TFldigiThread(TFldigi_ExtProg& Link);
  ~TFldigiThread() override;

  // fldigi's hand-over file; set before Start to skip asking fldigi.
  QString fldigi_log_Path;
  // A log-side value for fldigi's field, written in the next round (the
  // last value per field wins).
  void QueuePush(TFldigiLogField Field, const QString& Value);
  // The field has a value waiting to be written (main thread's hand-over
  // skips fldigi's old value of it).
  bool PushPending(TFldigiLogField Field) const;

  // `SynchronizeBool`: Func on the main thread, false when skipped.
  static bool SynchronizeBool(TThread* AThread, const std::function<bool()>& AThreadFunction);

protected:
  void Execute() override;

private:
  void FindHandOverFile();
  void Round();
  void WritePushes();
  TFldigiPoll ReadFields();

  TFldigi_ExtProg& FLink;
  mutable std::mutex FLock;
  QMap<int, QString> FPushes;
};

class TFldigi_ExtProg : public TExtProgData {
public:
  explicit TFldigi_ExtProg(TDigitalLinks& Links);
  // `Destroy`: the thread is stopped and waited for first.
  ~TFldigi_ExtProg() override;

  // Reads the section "Fldigi", arms the link, starts the polling thread
  // and the 100 ms process watch.
  void Start();

  // Main-thread steps of the polling thread.
  // Values of one round: into the QSO entry when it is open; returns the
  // frequency fldigi must be set to (0: none).
  qint64 HandOver(const TFldigiPoll& Poll);
  // fldigi logged a QSO into File: the open QSO entry saves it, or the
  // file's records are merged into the log. True when the file may go.
  bool LogHandOverFile(const QString& File);

protected:
  void PushToProgram(const QString& FieldName, const QString& Value) override;

private:
  void TimerProc();

  std::unique_ptr<TFldigiThread> FThread;
};

// The main window's start of the fldigi link: fldigi is started or adopted,
// the link armed and made the active link. False when another link runs or
// fldigi did not start (the operator was told).
bool StartFldigiLink(TDigitalLinks& Links);

// The QSOs of an ADIF hand-over text merged into the open log in one
// transaction through the intake write (at once, or when an import that
// holds the log ends), duplicates skipped; false (after a message line) when
// no log is open. A failed write is reported as a message line.
bool MergeADIFIntoLog(TDigitalLinks& Links, const QByteArray& Text);
