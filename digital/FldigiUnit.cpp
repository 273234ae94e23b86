/*
 * Talks to fldigi over XML-RPC and keeps its log fields and the QSO entry in step. The Fldigi
 * functions send their requests through FldigiCall; an empty text can mean no answer as well as an
 * empty value. StartFldigiLink makes a TFldigi_ExtProg, whose TFldigiThread works in rounds: take
 * a QSO file fldigi has left, or else write the log's pending values, read fldigi's fields and
 * hand them to the link through a synchronised call. Entry changes come back through PushToProgram
 * into the thread's locked queue, and a timer ends the link once fldigi is gone.
 */
#include "digital/FldigiUnit.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/RunUtils.h"
#include "digital/DigitalLinks.h"
#include "digital/ExtProgLinks.h"
#include "digital/ExtProgQSO.h"
#include "logstore/ImportMerge.h"
#include "station/Macros.h"
#include "station/Trx.h"
#include "station/XmlRpc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <array>
#include <atomic>
#include <cmath>

namespace {

// Atomic because it can be set while another thread's call reads it.
std::atomic<quint16> Port{DefaultFldigiPort};
std::mutex ExeNameLock;
QString ExeName = QStringLiteral("fldigi");

constexpr int ConnectTimeoutMs = 1000;
constexpr int CallAttempts = 3;
constexpr int RetryDelayMs = 20;
constexpr int PollIntervalMs = 100;
const QString HandOverFile = QStringLiteral("temp/log.adif");

QString OneValue(const QString& Value)
{
  return QStringLiteral("<params><param><value>") + Value + QStringLiteral("</value></param></params>");
}

// The ampersand is replaced first; done last, it would escape the ampersands of the two other
// replacements again.
QString Escaped(const QString& Text)
{
  QString escaped = Text;
  escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"))
      .replace(QLatin1Char('<'), QLatin1String("&lt;"))
      .replace(QLatin1Char('>'), QLatin1String("&gt;"));
  return escaped;
}

QString Text(const char* Method, const QString& Params = QString())
{
  return FldigiReplyText(FldigiCall(QLatin1String(Method), Params));
}

void Send(const char* Method, const QString& Params = QString())
{
  FldigiCall(QLatin1String(Method), Params);
}

// One row of the modem table: the log mode, how the sub-mode is made, and
// the fldigi names it covers.
enum TSubModeRule { smrEmpty, smrName, smrFixed, smrOlivia };
// Fixed is read only under smrFixed; rows with another rule leave it empty.
struct TModeRow {
  const char* Mode;
  TSubModeRule Rule;
  const char* Fixed;
  std::vector<const char*> Names;
};

const std::vector<TModeRow>& ModeRows()
{
  // Built once, at the first call. The names are compared whole and with case, and the first row
  // that matches wins, so a name belongs in one row only.
  static const std::vector<TModeRow> rows = {
      {"CONTESTI",
       smrEmpty,
       "",
       {"CONTESTIA", "Cont-4/125", "Cont-4/250", "Cont-4/500", "Cont-4/1K", "Cont-4/2K", "Cont-8/125", "Cont-8/250",
        "Cont-8/500", "Cont-8/1K", "Cont-8/2K", "Cont-16/500", "Cont-16/1K", "Cont-16/2K", "Cont-32/1K", "Cont-32/2K",
        "Cont-64/500", "Cont-64/1K", "Cont-64/2K"}},
      {"DOMINO",
       smrEmpty,
       "",
       {"DOMEX Micro", "DOMEX4", "DOMEX5", "DOMEX8", "DOMX11", "DOMX16", "DOMX22", "DOMX44", "DOMX88"}},
      {"HELL", smrEmpty, "", {"FELDHELL", "SLOWHELL", "HELLX5", "HELLX9", "FSKH245"}},
      {"HELL", smrFixed, "FSKH105", {"FSKH105"}},
      {"HELL", smrFixed, "HELL80", {"HELL80"}},
      {"MFSK", smrName, "", {"MFSK8", "MFSK16", "MFSK32", "MFSK4", "MFSK11", "MFSK22", "MFSK31", "MFSK64", "MFSK128"}},
      {"MFSK", smrFixed, "MFSK64", {"MFSK64L"}},
      {"MFSK", smrFixed, "MFSK128", {"MFSK128L"}},
      {"FAX", smrEmpty, "", {"WEFAX576", "WEFAX288"}},
      {"TOR", smrName, "", {"NAVTEX", "SITORB"}},
      {"MT63", smrEmpty, "", {"MT63-500S", "MT63-500L", "MT63-1KS", "MT63-1KL", "MT63-2KS", "MT63-2KL"}},
      {"PSK", smrFixed, "PSK31", {"BPSK31"}},
      {"PSK", smrFixed, "PSK63", {"BPSK63"}},
      {"PSK", smrFixed, "PSK63F", {"BPSK63F"}},
      {"PSK", smrFixed, "PSK125", {"BPSK125"}},
      {"PSK", smrFixed, "PSK250", {"BPSK250"}},
      {"PSK", smrFixed, "PSK500", {"BPSK500"}},
      {"PSK", smrFixed, "PSK1000", {"BPSK1000"}},
      {"PSK", smrName, "", {"QPSK31", "QPSK63", "QPSK125", "QPSK250", "QPSK500"}},
      {"PSK", smrEmpty, "", {"PSK125C12",  "PSK250C6",  "PSK500C2",  "PSK500C4",  "PSK800C2",   "PSK1000C2",
                             "8PSK125",    "8PSK125FL", "8PSK125F",  "8PSK250",   "8PSK250FL",  "8PSK250F",
                             "8PSK500",    "8PSK500F",  "8PSK1000",  "8PSK1000F", "8PSK1200F",  "PSK125R",
                             "PSK250R",    "PSK500R",   "PSK1000R",  "PSK63RC4",  "PSK63RC5",   "PSK63RC10",
                             "PSK63RC20",  "PSK63RC32", "PSK125RC4", "PSK125RC5", "PSK125RC10", "PSK125RC12",
                             "PSK125RC16", "PSK250RC2", "PSK250RC3", "PSK250RC5", "PSK250RC6",  "PSK250RC7",
                             "PSK500RC2",  "PSK500RC3", "PSK500RC4", "PSK800RC2", "PSK1000RC2"}},
      {"OLIVIA", smrEmpty, "", {"OLIVIA", "OLIVIA-64/500", "OLIVIA-64/1K", "OLIVIA-64/2K"}},
      {"OLIVIA",
       smrOlivia,
       "",
       {"OLIVIA-4/125", "OLIVIA-4/250", "OLIVIA-4/500", "OLIVIA-4/1K", "OLIVIA-4/2K", "OLIVIA-8/125", "OLIVIA-8/250",
        "OLIVIA-8/500", "OLIVIA-8/1K", "OLIVIA-8/2K", "OLIVIA-16/500", "OLIVIA-16/1K", "OLIVIA-16/2K", "OLIVIA-32/1K",
        "OLIVIA-32/2K"}},
      {"THOR",
       smrEmpty,
       "",
       {"THOR Micro", "THOR4", "THOR5", "THOR8", "THOR11", "THOR16", "THOR22", "THOR25x4", "THOR50x1", "THOR50x2",
        "THOR100"}},
      {"THRB", smrEmpty, "", {"THROB1", "THROB2", "THROB4", "THRBX1", "THRBX2", "THRBX4"}},
      {"PKT", smrEmpty, "", {"PACKET"}},
  };
  return rows;
}

QString SubModeOf(const TModeRow& Row, const QString& Name)
{
  switch (Row.Rule) {
    case smrName:
      return Name;
    case smrFixed:
      return QLatin1String(Row.Fixed);
    case smrOlivia:
      // Swaps the hyphen for a space: OLIVIA-8/250 gives OLIVIA 8/250.
      return QStringLiteral("OLIVIA ") + Name.mid(QStringLiteral("OLIVIA-").size());
    default:
      return QString();
  }
}

// fldigi's log fields, each with its entry line and its polled value.
struct TFieldRow {
  TFldigiLogField Field;
  const char* EntryName;
  QString TFldigiPoll::*Value;
};
const std::array<TFieldRow, 7> FieldRows = {{
    {flfCall, "Call", &TFldigiPoll::Call},
    {flfName, "Name", &TFldigiPoll::Name},
    {flfQTH, "QTH", &TFldigiPoll::QTH},
    {flfRstIn, "RSTR", &TFldigiPoll::RSTR},
    {flfRstOut, "RSTS", &TFldigiPoll::RSTS},
    {flfNotes, "Info", &TFldigiPoll::Notes},
    {flfLocator, "Locator", &TFldigiPoll::Locator},
}};

TTrxData* Radio()
{
  return Trx() != nullptr ? Trx()->Active() : nullptr;
}

}  // namespace

quint16 FldigiPort()
{
  return Port.load();
}

void SetFldigiPort(quint16 Value)
{
  Port = Value;
}

quint32 FldigiProcessId()
{
  QString exe;
  {
    std::lock_guard lock(ExeNameLock);
    exe = ExeName;
  }
  // A slash in the name marks it as a path, and the search is told so.
  return FindProcessByExeName(exe, exe.contains(QLatin1Char('/')));
}

bool IsFldigiRunning()
{
  return FldigiProcessId() != 0;
}

bool FldigiAnswers()
{
  return !FldigiVersion().isEmpty();
}

QString FldigiStartProblem(const QString& ExePath)
{
  if (ExePath.isEmpty()) {
    return QStringLiteral(
               "Can not run fldigi: it does not answer on port %1 and no program path is set.\r\n"
               "Start fldigi, or set its path in the setup for external programs.")
        .arg(FldigiPort());
  }
  if (!QFileInfo(ExePath).isFile()) {
    return QStringLiteral("Can not run fldigi: file not found: ") + ExePath;
  }
  return QString();
}

// fldigi 4.1 ends with a crash when asked for its locator in the
// waterfall-only layout ("--wo"), which has no locator field.
bool FldigiHasLocatorField()
{
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(FldigiProcessId()));
  // With no fldigi process the id is 0 and the open fails, which counts as no locator field: when
  // in doubt the locator is not asked for.
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  // The arguments in cmdline are separated by null bytes, so only a whole argument equal to --wo
  // matches.
  return !file.readAll().split('\0').contains("--wo");
}

void SetFldigiExeName(const QString& NameOrPath)
{
  std::lock_guard lock(ExeNameLock);
  ExeName = NameOrPath;
}

// ---- Parameters and calls

QString FldigiTextParam(const QString& Text)
{
  return OneValue(QStringLiteral("<string>") + Escaped(Text) + QStringLiteral("</string>"));
}

QString FldigiBoolParam(bool Value)
{
  return OneValue(QStringLiteral("<boolean>") + (Value ? QLatin1Char('1') : QLatin1Char('0')) +
                  QStringLiteral("</boolean>"));
}

QString FldigiIntParam(int Value)
{
  return OneValue(QStringLiteral("<i4>") + QString::number(Value) + QStringLiteral("</i4>"));
}

QString FldigiFreqParam(qint64 Hz)
{
  return OneValue(QStringLiteral("<double>") + QString::number(Hz) + QStringLiteral("</double>"));
}

// fldigi serves one connection at a time and refuses or resets others: this
// program's calls (the link, the engine's threads, the main thread) take
// turns, and a refused or reset call is tried again a few times, as another
// program may be talking to fldigi too.
QByteArray FldigiCall(const QString& Method, const QString& Params)
{
  static std::mutex callLock;
  // Held through all attempts and pauses: while fldigi is silent, a caller on another thread can
  // wait here for seconds.
  const std::lock_guard lock(callLock);
  const quint16 port = FldigiPort();
  const QByteArray request = BuildXmlRpcRequest(port, Method, Params);
  for (int attempt = 1;; ++attempt) {
    bool failed = true;
    QByteArray reply;
    const int fd = ConnectXmlRpc(port, ConnectTimeoutMs);
    if (fd >= 0) {
      failed = !SendXmlRpcRequest(fd, request);
      if (!failed) {
        reply = ReadXmlRpcReply(fd, &failed);
      }
      close(fd);
    }
    // A fault counts as an answer and is not tried again, but it returns empty, like a failed
    // connection. With CallAttempts at 3, at most two pauses of 20 ms are made.
    if (!failed || attempt == CallAttempts) {
      return reply.contains("<fault>") ? QByteArray() : reply;
    }
    SleepPrecise(RetryDelayMs);
  }
}

QString FldigiReplyText(const QByteArray& Reply)
{
  QByteArray value = GetXmlRpcValue(Reply);
  // Cuts 8 bytes of opening tag and 9 of closing tag: a tagged value of 19 bytes leaves 2, such as
  // rx. A value without string tags is taken as it stands.
  if (value.startsWith("<string>") && value.endsWith("</string>")) {
    value = value.mid(8, value.size() - 17);
  }
  return QString::fromUtf8(value);
}

// ---- Operations

QString FldigiVersion()
{
  return Text("fldigi.version");
}

QString FldigiConfigDir()
{
  return Text("fldigi.config_dir");
}

void FldigiTerminate()
{
  Send("fldigi.terminate", FldigiIntParam(0));
}

void FldigiRigTakeControl()
{
  Send("rig.take_control");
}

void FldigiRigReleaseControl()
{
  Send("rig.release_control");
}

void FldigiRigSetMode(const QString& Mode)
{
  Send("rig.set_mode", FldigiTextParam(Mode));
}

void FldigiMainTx()
{
  Send("main.tx");
}

void FldigiMainAbort()
{
  Send("main.abort");
}

void FldigiMainTune()
{
  Send("main.tune");
}

void FldigiMainSetReverse(bool Value)
{
  Send("main.set_reverse", FldigiBoolParam(Value));
}

void FldigiMainSetWfSideband(const QString& Sideband)
{
  Send("main.set_wf_sideband", FldigiTextParam(Sideband));
}

qint64 FldigiMainGetFrequency()
{
  // Rounded to whole hertz, since a cast alone would cut a value just under a whole number down by
  // one.
  return qint64(std::llround(GetXmlRpcDouble(FldigiCall(QStringLiteral("main.get_frequency")))));
}

void FldigiMainSetFrequency(qint64 Hz)
{
  Send("main.set_frequency", FldigiFreqParam(Hz));
}

QString FldigiMainGetTrxStatus()
{
  return Text("main.get_trx_status");
}

bool FldigiIsTransmitting()
{
  return FldigiMainGetTrxStatus() == QLatin1String("tx");
}

QString FldigiModemGetName()
{
  return Text("modem.get_name");
}

int FldigiModemGetCarrier()
{
  return GetXmlRpcInt(FldigiCall(QStringLiteral("modem.get_carrier")));
}

void FldigiModemSetCarrier(int Hz)
{
  Send("modem.set_carrier", FldigiIntParam(Hz));
}

QString FldigiRxGetData()
{
  return Text("rx.get_data");
}

QString FldigiTxGetData()
{
  return Text("tx.get_data");
}

void FldigiTextAddTx(const QString& Value)
{
  Send("text.add_tx", FldigiTextParam(Value));
}

void FldigiTextClearTx()
{
  Send("text.clear_tx");
}

QString FldigiLogFieldName(TFldigiLogField Field)
{
  // Indexed by the value of TFldigiLogField, so the order here must follow that enum. The names
  // complete the method names, as in log.get_rst_in.
  static const QStringList names = {"call", "name", "qth", "rst_in", "rst_out", "notes", "locator"};
  return names[int(Field)];
}

QString FldigiLogGet(TFldigiLogField Field)
{
  return FldigiReplyText(FldigiCall(QStringLiteral("log.get_") + FldigiLogFieldName(Field)));
}

void FldigiLogSet(TFldigiLogField Field, const QString& Value)
{
  FldigiCall(QStringLiteral("log.set_") + FldigiLogFieldName(Field), FldigiTextParam(Value));
}

// Leaves a name outside the table as the mode with no sub-mode; MFSK64L gives MFSK and MFSK64,
// QPSK63 gives PSK and QPSK63. Mode and SubMode must be other strings than FldigiMode, because
// they are written while it is still being read.
void FldigiModeToLogMode(const QString& FldigiMode, QString& Mode, QString& SubMode)
{
  Mode = FldigiMode;
  SubMode.clear();
  for (const TModeRow& row : ModeRows()) {
    for (const char* name : row.Names) {
      if (FldigiMode == QLatin1String(name)) {
        Mode = QLatin1String(row.Mode);
        SubMode = SubModeOf(row, FldigiMode);
        return;
      }
    }
  }
}

bool StartFldigiLink(TDigitalLinks& Links)
{
  const TQZIniFile* main = MainIniFile();
  if (ActiveExtProg() != nullptr || main == nullptr) {
    return false;
  }
  // A running fldigi is attached to; the program path matters only when
  // fldigi must be started.
  auto link = std::make_unique<TFldigi_ExtProg>(Links);
  if (FldigiAnswers()) {
    link->AdoptProgram(FldigiProcessId());
  } else {
    const QString problem =
        FldigiStartProblem(main->ReadString(ExtProgName(epFldigi), QStringLiteral("ExePath"), QString()));
    if (!problem.isEmpty()) {
      MSG(problem, QStringLiteral("Error run external program!"), mbOK | mbIconError);
      return false;
    }
    if (!link->RunExtProg(*main)) {
      return false;
    }
  }
  link->Start();
  // From here the active-link slot holds the object; an earlier return would have destroyed it
  // with the unique_ptr.
  SetActiveExtProg(link.release());
  return true;
}

// True means the text was handed to the log's write queue, not that a QSO was stored. A merge that
// fails, or a log closed by the time the write runs, is reported from the callback.
bool MergeADIFIntoLog(TDigitalLinks& Links, const QByteArray& Text)
{
  const TLogDataModule* module = Links.Peer().LogModule();
  if (module == nullptr || module->LogName().isEmpty()) {
    Links.ReportProblem(QStringLiteral("fldigi log"), QStringLiteral("fldigi: no log is open to take its QSO."));
    return false;
  }
  InsertExtProgADIF(Links, Text, [&Links](const TIntakeResult* Result) {
    if (Result == nullptr || !Result->Error.isEmpty()) {
      Links.ReportProblem(QStringLiteral("fldigi log"),
                          QStringLiteral("fldigi QSO not logged: %1")
                              .arg(Result == nullptr ? QStringLiteral("no log is open") : Result->Error));
    }
  });
  return true;
}

// ---- TFldigiThread

TFldigiThread::TFldigiThread(TFldigi_ExtProg& Link) : FLink(Link) {}

TFldigiThread::~TFldigiThread()
{
  // The wait must end before the members go, since Execute uses the queue and its lock.
  TerminateAndWait();
}

bool TFldigiThread::SynchronizeBool(TThread* AThread, const std::function<bool()>& AThreadFunction)
{
  return TThreadHelper::SynchronizeBool(AThread, AThreadFunction);
}

void TFldigiThread::QueuePush(TFldigiLogField Field, const QString& Value)
{
  std::lock_guard lock(FLock);
  // One slot per field: a newer value replaces one not yet written, so fldigi gets only the
  // latest.
  FPushes[int(Field)] = Value;
}

bool TFldigiThread::PushPending(TFldigiLogField Field) const
{
  std::lock_guard lock(FLock);
  return FPushes.contains(int(Field));
}

// A log-side value is written only when fldigi's field differs; it stays
// pending until written, so a round's hand-over never brings fldigi's old
// value back into the entry. The call goes first: a new call may clear
// fldigi's other log fields.
void TFldigiThread::WritePushes()
{
  // A copy is walked so the lock is not held during XML-RPC calls, which would block QueuePush and
  // PushPending for as long as fldigi takes.
  QMap<int, QString> pushes;
  {
    std::lock_guard lock(FLock);
    pushes = FPushes;
  }
  const bool hasLocator = FldigiHasLocatorField();
  for (auto it = pushes.cbegin(); it != pushes.cend(); ++it) {
    const auto field = TFldigiLogField(it.key());
    // A locator with no field to go to is skipped and still taken off the queue below, or it would
    // stay pending for as long as that layout runs.
    if ((field != flfLocator || hasLocator) && FldigiLogGet(field) != it.value()) {
      FldigiLogSet(field, it.value());
    }
    std::lock_guard lock(FLock);
    // Removed only if unchanged: when the report goes from 599 to 579 during the call, 579 stays
    // for the next round.
    if (FPushes.value(it.key()) == it.value()) {
      FPushes.remove(it.key());
    }
  }
}

TFldigiPoll TFldigiThread::ReadFields()
{
  TFldigiPoll poll;
  poll.HasLocator = FldigiHasLocatorField();
  for (const TFieldRow& row : FieldRows) {
    // Looked up before each call, so once fldigi ends the remaining fields stay empty instead of
    // each waiting for a call to fail; Round drops such a poll.
    if ((row.Field != flfLocator || poll.HasLocator) && IsFldigiRunning()) {
      poll.*row.Value = FldigiLogGet(row.Field);
    }
  }
  if (IsFldigiRunning()) {
    poll.Mode = FldigiModemGetName();
    // Negative values are raised to 0 first, as the unsigned cast would turn -1 into a huge
    // number.
    poll.Freq = quint64(std::max<qint64>(0, FldigiMainGetFrequency()));
    poll.CarrierFreq = quint32(std::max(0, FldigiModemGetCarrier()));
  }
  return poll;
}

// fldigi's hand-over file, once fldigi names its folder; a file left from
// before the link started is not this session's QSO.
void TFldigiThread::FindHandOverFile()
{
  const QString dir = FldigiConfigDir();
  if (!dir.isEmpty()) {
    fldigi_log_Path = QDir(dir).filePath(HandOverFile);
    QFile::remove(fldigi_log_Path);
  }
}

void TFldigiThread::Round()
{
  // Searched for only while the path is unknown: a second search would delete a file that fldigi
  // has since written.
  if (fldigi_log_Path.isEmpty()) {
    FindHandOverFile();
  }
  // A finished QSO goes before the field exchange, which could otherwise put fldigi's newer fields
  // into the entry before it is saved.
  if (!fldigi_log_Path.isEmpty() && QFile::exists(fldigi_log_Path)) {
    const QString file = fldigi_log_Path;
    // The file is removed only after the link has taken it; otherwise it stays and the next round
    // tries again. The synchronised call must finish before the thread goes on, as the path is
    // captured by reference.
    if (SynchronizeBool(this, [this, &file] { return FLink.LogHandOverFile(file); })) {
      QFile::remove(file);
    }
    return;
  }
  WritePushes();
  const TFldigiPoll poll = ReadFields();
  // fldigi may have ended halfway through the reading; the empty fields would then wipe the
  // entry's.
  if (!IsFldigiRunning() || Terminated()) {
    return;
  }
  qint64 freq = 0;
  TThreadHelper::SynchronizeSafe(this, [this, &poll, &freq] { freq = FLink.HandOver(poll); });
  if (freq > 0) {
    FldigiMainSetFrequency(freq);
  }
}

void TFldigiThread::Execute()
{
  // Done before the first round, so a leftover file goes before Round can take it for a new QSO.
  // When fldigi does not answer yet, Round asks again.
  if (fldigi_log_Path.isEmpty()) {
    FindHandOverFile();
  }
  while (!Terminated()) {
    if (IsFldigiRunning()) {
      Round();
    }
    SleepPrecise(PollIntervalMs);
  }
}

// ---- TFldigi_ExtProg

TFldigi_ExtProg::TFldigi_ExtProg(TDigitalLinks& Links) : TExtProgData(epFldigi, Links) {}

TFldigi_ExtProg::~TFldigi_ExtProg()
{
  // The timer stops first, then the thread is ended while the link's members still exist, since
  // the thread calls into the link.
  WorkTimer()->stop();
  FreeThreadAndNil(FThread);
}

void TFldigi_ExtProg::Start()
{
  const QString section = ExtProgName(epFldigi);
  StartExtProgData(*this, ReadExtProgSettings(section),
                   ExtProgMainSettings().ReadBool(section, QStringLiteral("UseFreq"), false));
  FldigiVersion();
  SetMode(FldigiModemGetName());
  FThread = std::make_unique<TFldigiThread>(*this);
  FThread->Start();
  WorkTimer()->setInterval(PollIntervalMs);
  QObject::connect(WorkTimer(), &QTimer::timeout, this, [this] { TimerProc(); });
  WorkTimer()->start();
}

void TFldigi_ExtProg::TimerProc()
{
  if (!IsFldigiRunning()) {
    // Stopped at once so no later tick asks for the release again; the object is freed later
    // because this runs inside its own timer's signal.
    WorkTimer()->stop();
    FreeLater();
  }
}

// Names without a row, and values that come before Start has made the thread, are ignored.
void TFldigi_ExtProg::PushToProgram(const QString& FieldName, const QString& Value)
{
  for (const TFieldRow& row : FieldRows) {
    if (FThread != nullptr && FieldName == QLatin1String(row.EntryName)) {
      FThread->QueuePush(row.Field, Value);
    }
  }
}

// A field with a log-side value still on its way keeps the entry's value.
qint64 TFldigi_ExtProg::HandOver(const TFldigiPoll& Poll)
{
  if (!Links().Peer().QSOEntryOpen()) {
    return 0;
  }
  for (const TFieldRow& row : FieldRows) {
    if ((FThread != nullptr && FThread->PushPending(row.Field)) || (row.Field == flfLocator && !Poll.HasLocator)) {
      continue;
    }
    if (row.Field == flfCall) {
      SetCall_QSOEntry(Poll.*row.Value);
    } else {
      SetField_QSOEntry(QLatin1String(row.EntryName), Poll.*row.Value);
    }
  }
  SetMode(Poll.Mode);
  SetCarrierFreq(Poll.CarrierFreq);
  if (UseFreqFromExtProg()) {
    // Here the log follows fldigi, so no frequency is sent back.
    SetFreq(qint64(Poll.Freq));
    return 0;
  }
  const TTrxData* radio = Radio();
  if (radio == nullptr || radio->TrxFreqRx() == 0) {
    return 0;
  }
  const qint64 dial = qint64(radio->TrxFreqRx());
  // With TrxFreqRx at 7036500 and a carrier of 1500, fldigi gets 7038000 on LSB and 7035000
  // otherwise.
  return radio->LSB() ? dial + Poll.CarrierFreq : dial - Poll.CarrierFreq;
}

bool TFldigi_ExtProg::LogHandOverFile(const QString& File)
{
  // The open entry already mirrors fldigi's fields, so it is saved in place of the file, whose
  // text is not read; true lets the thread delete it.
  if (Links().Peer().QSOEntryOpen()) {
    emit Links().EntrySaveRequested();
    return true;
  }
  QFile file(File);
  if (!file.open(QIODevice::ReadOnly)) {
    Links().ReportProblem(QStringLiteral("fldigi log"), QStringLiteral("fldigi: can not read ") + File);
    return false;
  }
  // Without an open log this is false, and the file is kept until there is one to take it.
  return MergeADIFIntoLog(Links(), file.readAll());
}
