/*
 * Keeps a copy of a radio's state by polling an XML-RPC server, and passes commands the other way.
 * TFlrig holds the readings and a queue of "command=value" lines, both under FLock; its thread
 * reads one value at a time over a kept connection, stores it, and sends what is queued before the
 * next reading. The shared change flag is raised when a stored reading differs. The settings and
 * the optional program start come before the thread, and the thread ends before the program is
 * stopped or released.
 */
#include "station/Flrig.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/MessagesHook.h"
#include "station/RigParams.h"
#include "station/XmlRpc.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <utility>

namespace {

const QString PttCommand = QStringLiteral("rig.set_ptt");

// The file Path names: a path with a folder as it stands, a bare name
// searched on PATH; empty when there is no such file.
QString ProgramFile(const QString& Path)
{
  if (Path.contains(QLatin1Char('/'))) {
    // Symbolic links are resolved, since /proc names the real file and FindRunningProgram compares
    // the two as text.
    return QFileInfo::exists(Path) ? QFileInfo(Path).canonicalFilePath() : QString();
  }
  const QString found = QStandardPaths::findExecutable(Path);
  return found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
}

bool IsPttLine(const QString& Line)
{
  // The "=" is part of the test, so a longer command name that begins alike does not count as PTT.
  return Line.startsWith(PttCommand + QLatin1Char('='));
}

}  // namespace

pid_t FindRunningProgram(const QString& Path)
{
  const QString wanted = QFileInfo(Path).canonicalFilePath();
  // Links in /proc that cannot be read give an empty target, which an empty wanted path would
  // match.
  if (wanted.isEmpty()) {
    return 0;
  }
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool number = false;
    const pid_t pid = pid_t(entry.toInt(&number));
    if (number && QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget() == wanted) {
      return pid;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- TFlrigThread

TFlrigThread::TFlrigThread(TFlrig& Owner) : FFlrig(Owner)
{
  Start();
}

TFlrigThread::~TFlrigThread()
{
  // The thread uses the socket until it ends, last of all in FlushQueued, so closing comes second.
  TerminateAndWait();
  Disconnect();
}

void TFlrigThread::Execute()
{
  int retryMs = FirstRetryMs;
  while (!Terminated()) {
    if (FSocket < 0 && !Connect()) {
      PauseMs(retryMs);
      // The pause doubles up to the limit: 100, 200, 400, 800, 1600, 3200, then 5000 ms; a
      // connection resets it.
      retryMs = std::min(retryMs * 2, MaxRetryMs);
      continue;
    }
    retryMs = FirstRetryMs;
    if (!PollRound()) {
      Disconnect();
      FFlrig.SetLinkUp(false);
    }
  }
  FlushQueued();
}

// On the way out what is still queued is sent, so a "PTT off" given just
// before the radio closed is never lost.
void TFlrigThread::FlushQueued()
{
  QString command;
  QString value;
  QByteArray answer;
  // The socket is tested before a line is taken, and Exchange is used without Call's reconnect and
  // pause, so closing does not wait for a new connection; the first failure ends the loop.
  while (FSocket >= 0 && FFlrig.GetCommandToFlrig(command, value) &&
         Exchange(BuildXmlRpcRequest(FFlrig.FPort, command, value), answer)) {
  }
}

bool TFlrigThread::Connect()
{
  FSocket = ConnectXmlRpc(FFlrig.FPort, ConnectTimeoutMs);
  if (FSocket >= 0) {
    FFlrig.SetLinkUp(true);
  }
  return FSocket >= 0;
}

void TFlrigThread::Disconnect()
{
  if (FSocket >= 0) {
    close(FSocket);
    FSocket = -1;
  }
}

// One round of readings, each followed by the queued commands; false when
// the connection failed.
bool TFlrigThread::PollRound()
{
  using TStore = void (*)(TFlrig&, const QByteArray&);
  static const std::array<std::pair<const char*, TStore>, 5> Readings = {{
      {"rig.get_vfo", [](TFlrig& F, const QByteArray& V) { F.StoreFrequency(&TFlrigData::Freq, V); }},
      {"rig.get_vfoA", [](TFlrig& F, const QByteArray& V) { F.StoreFrequency(&TFlrigData::FreqA, V); }},
      {"rig.get_vfoB", [](TFlrig& F, const QByteArray& V) { F.StoreFrequency(&TFlrigData::FreqB, V); }},
      {"rig.get_mode", [](TFlrig& F, const QByteArray& V) { F.StoreMode(V); }},
      {"rig.get_ptt", [](TFlrig& F, const QByteArray& V) { F.StorePtt(V); }},
  }};
  for (const auto& [method, store] : Readings) {
    if (Terminated()) {
      // True although the round is cut short: ending the thread must not be reported as a lost
      // link.
      return true;
    }
    QByteArray value;
    if (!Call(QLatin1String(method), QString(), value)) {
      return false;
    }
    store(FFlrig, value);
    // Sent between readings, so a command waits for about one call rather than a whole round of
    // five.
    if (!SendQueued()) {
      return false;
    }
  }
  return true;
}

// A server may close a kept connection after any answer (HTTP/1.0 ones do
// after each): the call is tried once more on a fresh connection before the
// link counts as lost.
bool TFlrigThread::Call(const QString& Method, const QString& Params, QByteArray& Value)
{
  const QByteArray request = BuildXmlRpcRequest(FFlrig.FPort, Method, Params);
  bool done = Exchange(request, Value);
  if (!done) {
    // The old socket is closed before FSocket is overwritten. This reconnect bypasses SetLinkUp,
    // so a server that closes after each answer causes no message.
    Disconnect();
    FSocket = ConnectXmlRpc(FFlrig.FPort, ConnectTimeoutMs);
    done = FSocket >= 0 && Exchange(request, Value);
  }
  PauseMs(CallPauseMs);
  return done;
}

bool TFlrigThread::Exchange(const QByteArray& Request, QByteArray& Value)
{
  bool failed = !SendXmlRpcRequest(FSocket, Request);
  if (!failed) {
    Value = GetXmlRpcValue(ReadXmlRpcReply(FSocket, &failed));
  }
  return !failed;
}

bool TFlrigThread::SendQueued()
{
  QString command;
  QString value;
  while (!Terminated() && FFlrig.GetCommandToFlrig(command, value)) {
    QByteArray answer;
    if (!Call(command, value, answer)) {
      return false;
    }
  }
  return true;
}

void TFlrigThread::PauseMs(int Milliseconds)
{
  constexpr int SliceMs = 20;
  for (int waited = 0; waited < Milliseconds && !Terminated(); waited += SliceMs) {
    // Sleeping in slices lets a request to end be seen within about 20 ms; a pause of 50 is slept
    // as 20, 20 and 10.
    usleep(useconds_t(std::min(SliceMs, Milliseconds - waited)) * 1000);
  }
}

// ---------------------------------------------------------------------- TFlrig

TFlrig::TFlrig(TQZIniFile& CATSetupFile, int TrxNumber, std::atomic<bool>& CATParamsChanged)
    : FTrxNumber(TrxNumber), FCATParamsChanged(CATParamsChanged)
{
  const QString section;
  FPort = quint16(CATSetupFile.ReadInteger(section, QStringLiteral("Port"), 12345));
  FDigMode = CATSetupFile.ReadString(section, QStringLiteral("DigMode"), QStringLiteral("FSK"));
  FDigModeR = CATSetupFile.ReadString(section, QStringLiteral("DigModeR"), QStringLiteral("FSK-R"));
  FCloseFlrig = CATSetupFile.ReadBool(section, QStringLiteral("CloseFlrig"), false);
  if (CATSetupFile.ReadBool(section, QStringLiteral("RunFlrig"), true)) {
    FActive = StartFlrig(CATSetupFile.ReadString(section, QStringLiteral("Path"), QStringLiteral("flrig")));
  } else {
    // Without RunFlrig the server is taken to be started elsewhere, and the poller goes on trying
    // to connect.
    FActive = true;
  }
  if (FActive) {
    ReadThread = std::make_unique<TFlrigThread>(*this);
  }
}

TFlrig::~TFlrig()
{
  // First, because the thread still works on this object and sends the rest of the queue while the
  // server runs.
  ReadThread.reset();
  // Zero also when flrig was already running at the start: such a process is neither stopped nor
  // released here.
  if (FPID == 0) {
    return;
  }
  if (FCloseFlrig) {
    FProgram.Stop(CloseWaitMs);
  } else {
    // flrig goes on serving the radio after the logbook closed.
    FProgram.Release();
  }
}

// Uses a running flrig of that file, else starts it and waits, events
// running, until its XML-RPC port answers.
bool TFlrig::StartFlrig(const QString& Path)
{
  const QString file = ProgramFile(Path);
  if (file.isEmpty()) {
    MSG(QStringLiteral("Can not find file: ") + Path, QStringLiteral("Flrig Error!"));
    return false;
  }
  if (FindRunningProgram(file) != 0) {
    return true;
  }
  QString error;
  if (!FProgram.Start(file, QStringList(), error)) {
    MSG(QStringLiteral("Can not start ") + Path + QStringLiteral(": ") + error, QStringLiteral("Flrig Error!"));
    return false;
  }
  FPID = FProgram.Pid();
  // Ends early once the port accepts a connection or the program has exited; a time-out is no
  // error, as the poller retries by itself.
  WaitUntil(StartWaitMs, [this] {
    const int fd = ConnectXmlRpc(FPort, TFlrigThread::ConnectTimeoutMs);
    if (fd >= 0) {
      close(fd);
    }
    return fd >= 0 || !FProgram.Running();
  });
  return true;
}

void TFlrig::AddCommandToFlrig(const QString& Command, const QString& Value)
{
  const std::lock_guard<std::mutex> lock(FLock);
  if (FCommands.size() >= size_t(MaxQueued)) {
    // A PTT command is never the one dropped: losing "off" would leave the
    // transmitter keyed.
    const auto oldest =
        std::find_if(FCommands.begin(), FCommands.end(), [](const QString& L) { return !IsPttLine(L); });
    // When only PTT lines wait, the oldest of them goes, so the newest state still gets in.
    FCommands.erase(oldest != FCommands.end() ? oldest : FCommands.begin());
  }
  FCommands.push_back(Command + QLatin1Char('=') + Value);
}

bool TFlrig::GetCommandToFlrig(QString& Command, QString& Value)
{
  Command.clear();
  Value.clear();
  QString line;
  {
    const std::lock_guard<std::mutex> lock(FLock);
    if (FCommands.empty()) {
      return false;
    }
    line = FCommands.front();
    FCommands.pop_front();
  }
  // Only the first "=" splits, so a value may hold more of them: "rig.set_ptt=1" gives
  // "rig.set_ptt" and "1".
  const qsizetype equals = line.indexOf(QLatin1Char('='));
  if (equals >= 0) {
    Command = line.left(equals);
    Value = line.mid(equals + 1);
  }
  return true;
}

TFlrigData TFlrig::FlrigData() const
{
  const std::lock_guard<std::mutex> lock(FLock);
  return FData;
}

void TFlrig::StoreFrequency(quint64 TFlrigData::*Field, const QByteArray& Value)
{
  bool number = false;
  const quint64 freq = Value.trimmed().toULongLong(&number);
  if (!number) {
    return;
  }
  const std::lock_guard<std::mutex> lock(FLock);
  // Only a change raises the flag: 14074000 over 14000000 does, the same value in the next round
  // does not.
  if (FData.*Field != freq) {
    FData.*Field = freq;
    FCATParamsChanged = true;
  }
}

void TFlrig::StoreMode(const QByteArray& Value)
{
  const QString mode = QString::fromUtf8(Value);
  const std::lock_guard<std::mutex> lock(FLock);
  if (!mode.isEmpty() && mode != FData.Mode) {
    FData.Mode = mode;
    FData.ModeInt = ModeToInt(mode);
    FCATParamsChanged = true;
  }
}

void TFlrig::StorePtt(const QByteArray& Value)
{
  const quint32 tx = GetXmlRpcInt(Value) == 0 ? ParamBit(pmRx) : ParamBit(pmTx);
  const std::lock_guard<std::mutex> lock(FLock);
  if (FData.Tx != tx) {
    FData.Tx = tx;
    FCATParamsChanged = true;
  }
}

void TFlrig::SetLinkUp(bool Up)
{
  // The message needs a link that was up, so a server that never answered gives none; a new
  // connection allows the next message.
  if (Up) {
    FLinkReported = false;
  } else if (FLinkUp.load() && !FLinkReported) {
    FLinkReported = true;
    AddToMessagesList(QStringLiteral("Radio") + QString::number(FTrxNumber) +
                      QStringLiteral(": the connection to Flrig was lost; reconnecting"));
  }
  FLinkUp = Up;
}

QString TFlrig::IntToMode(quint32 ModeInt) const
{
  // Names do not survive both conversions: "USB-D1" becomes pmDIG_U, and that comes back as the
  // configured FDigMode, such as "FSK".
  switch (ModeInt) {
    case ParamBit(pmCW_U):
      return QStringLiteral("CW");
    case ParamBit(pmCW_L):
      return QStringLiteral("CW-L");
    case ParamBit(pmSSB_U):
      return QStringLiteral("USB");
    case ParamBit(pmSSB_L):
      return QStringLiteral("LSB");
    case ParamBit(pmDIG_U):
      return FDigMode;
    case ParamBit(pmDIG_L):
      return FDigModeR;
    case ParamBit(pmAM):
      return QStringLiteral("AM");
    case ParamBit(pmFM):
      return QStringLiteral("FM");
    default:
      return QStringLiteral("???");
  }
}

// Names must match exactly, case included. An "-R" ending does not decide the side: "RTTY-R" is
// pmDIG_U, while "FSK-R" and "PSK-R" are pmDIG_L.
quint32 TFlrig::ModeToInt(const QString& Mode)
{
  struct TModeNames {
    TRigParam Param;
    std::initializer_list<const char*> Names;
  };
  static const TModeNames Table[] = {
      {pmSSB_U, {"USB"}},
      {pmSSB_L, {"LSB"}},
      {pmDIG_U,
       {"USB-D", "USB-D1", "USB-D2", "USB-D3", "DATA-USB", "D-USB", "DATA-U", "PKT", "PKT-U", "PKT(U)", "FSK", "PSK",
        "PSK-U", "RTTY", "RTTY-U", "RTTY-R", "RTTY(U)", "RTTY(R)"}},
      {pmDIG_L,
       {"LSB-D", "LSB-D1", "LSB-D2", "LSB-D3", "DATA-LSB", "D-LSB", "DATA-L", "DATA-R", "PKT-L", "PKT(L)", "FSK-R",
        "PSK-R", "PSK-L", "RTTY-L"}},
      {pmAM, {"AM", "AM-D"}},
      {pmFM, {"FM", "FM-D", "FMN", "FM-N", "FMW", "WFM", "W-FM"}},
      {pmCW_U, {"CW", "CWU", "CW-USB", "CW-U"}},
      {pmCW_L, {"CW-LSB", "CW-L", "CW-R", "CWL"}},
  };
  for (const TModeNames& row : Table) {
    for (const char* name : row.Names) {
      if (Mode == QLatin1String(name)) {
        return ParamBit(row.Param);
      }
    }
  }
  // An unlisted name gives the same value that ModeInt starts with in TFlrigData.
  return 0x1;
}
