#include "station/Rig.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "platform/StoredPath.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTime>

namespace {

const QString RIGSetup = QStringLiteral("RIGSetup");
// Writes never wait longer than this, whatever the read time-out.
constexpr quint32 WriteTimeoutMs = 1000;

QString& RigsFolderSetting()
{
  static QString folder;
  return folder;
}

std::mutex TraceLock;
TRigTrace& TraceSink()
{
  static TRigTrace sink;
  return sink;
}

// An ordinal setting; a value outside First .. Last gives Default.
template <class T>
T ReadOrdinal(const TQZIniFile& File, const char* Key, T Default, T Last)
{
  const int value = File.ReadInteger(RIGSetup, QLatin1String(Key), Default, true);
  return value >= 0 && value <= Last ? T(value) : Default;
}

int ReadMilliseconds(const TQZIniFile& File, const char* Key, int Default)
{
  return qMax(File.ReadInteger(RIGSetup, QLatin1String(Key), Default, true), 0);
}

// "Enable" gives On, "Handshake" Handshake, anything else Off.
template <class T>
T ReadLineControl(const TQZIniFile& File, const char* Key, T Off, T On, T Handshake)
{
  const QString text = File.ReadString(RIGSetup, QLatin1String(Key), QStringLiteral("Disable"));
  if (text == QLatin1String("Enable")) {
    return On;
  }
  return text == QLatin1String("Handshake") ? Handshake : Off;
}

QString TimeOfDay()
{
  return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

TRigSettings ReadRigSettings(const TQZIniFile& CATSetupFile)
{
  const TRigSettings defaults;
  TRigSettings settings;
  settings.Radio = CATSetupFile.ReadString(RIGSetup, QStringLiteral("Radio"), defaults.Radio);
  settings.COMPort = CATSetupFile.ReadString(RIGSetup, QStringLiteral("COMPort"), QString());
  settings.BaudRate = ReadOrdinal(CATSetupFile, "BaudRate", defaults.BaudRate, br115200);
  settings.ByteSize = ReadOrdinal(CATSetupFile, "ByteSize", defaults.ByteSize, bs8);
  settings.Parity = ReadOrdinal(CATSetupFile, "Parity", defaults.Parity, ptSPACE);
  settings.StopBits = ReadOrdinal(CATSetupFile, "StopBits", defaults.StopBits, sb2BITS);
  settings.DTRControl = ReadLineControl(CATSetupFile, "DTRControl", dtrDisable, dtrEnable, dtrHandshake);
  settings.RTSControl = ReadLineControl(CATSetupFile, "RTSControl", rtsDisable, rtsEnable, rtsHandshake);
  settings.Timeout = ReadMilliseconds(CATSetupFile, "Timeout", defaults.Timeout);
  settings.SetCommandPollInterval =
      ReadMilliseconds(CATSetupFile, "SetCommandPollInterval", defaults.SetCommandPollInterval);
  settings.StatusCommandPollInterval =
      ReadMilliseconds(CATSetupFile, "StatusCommandPollInterval", defaults.StatusCommandPollInterval);
  settings.NoStatusCommands = CATSetupFile.ReadBool(RIGSetup, QStringLiteral("NoStatusCommands"), false);
  settings.CheckSetAnswer = CATSetupFile.ReadBool(RIGSetup, QStringLiteral("CheckSetAnswer"), true);
  return settings;
}

// ---------------------------------------------------------- TSafeSetCommandArray

void TSafeSetCommandArray::Add(const TRigCommand& SetCommand, qint64 Value)
{
  std::lock_guard lock(FLock);
  FEntries.push_back({SetCommand, Value});
}

int TSafeSetCommandArray::GetCount() const
{
  std::lock_guard lock(FLock);
  return int(FEntries.size());
}

bool TSafeSetCommandArray::GetCommand(TRigCommand& SetCommand, qint64& Value)
{
  std::lock_guard lock(FLock);
  if (FEntries.empty()) {
    return false;
  }
  SetCommand = std::move(FEntries.front().Command);
  Value = FEntries.front().Value;
  FEntries.pop_front();
  return true;
}

void SetRigTrace(TRigTrace Trace)
{
  std::lock_guard lock(TraceLock);
  TraceSink() = std::move(Trace);
}

// -------------------------------------------------------------------------- TRig

TRig::TRig(const TQZIniFile& CATSetupFile, bool ShowErrors, int TrxNumber, std::atomic<bool>& CATParamsChanged)
    : FTrxNumber(TrxNumber), FCATParamsChanged(CATParamsChanged), FShowErrors(ShowErrors)
{
  FActive = Init(CATSetupFile);
}

TRig::~TRig()
{
  TerminateAndWait();
  FCPort.Close();
}

void TRig::SetRigsFolder(const QString& Folder)
{
  RigsFolderSetting() = Folder;
}

QString TRig::RigsFolder()
{
  const QString& folder = RigsFolderSetting();
  return folder.isEmpty() ? ProgramFolderPath() + QStringLiteral("/Rigs") : folder;
}

TRigData TRig::RigData() const
{
  std::lock_guard lock(FDataLock);
  return FData;
}

// ---- Opening (main thread)

bool TRig::Init(const TQZIniFile& CATSetupFile)
{
  FSettings = ReadRigSettings(CATSetupFile);
  if (FSettings.Radio == QLatin1String("None")) {
    ShowStartError(QStringLiteral("Tranceiver not selected!"));
    return false;
  }
  if (!OpenPort() || !LoadRigCommands()) {
    return false;
  }
  FState = FData = TRigData();
  return true;
}

bool TRig::OpenPort()
{
  FCPort.SetPortName(FSettings.COMPort);
  FCPort.SetBaudRate(FSettings.BaudRate);
  FCPort.SetByteSize(FSettings.ByteSize);
  FCPort.SetParity(FSettings.Parity);
  FCPort.SetStopbits(FSettings.StopBits);
  FCPort.SetControlDTR(FSettings.DTRControl);
  FCPort.SetControlRTS(FSettings.RTSControl);
  FCPort.SetReadWriteTimeouts(quint32(FSettings.Timeout), WriteTimeoutMs);
  if (FCPort.Connect(false)) {
    return true;
  }
  if (FShowErrors) {
    const QString name = FSettings.COMPort.isEmpty() ? QStringLiteral("<Empty port name>") : FSettings.COMPort;
    MSG(QStringLiteral("CAT: Error open com port: ") + name, QStringLiteral("Error!"));
    ShowStartError(QStringLiteral("Error open COM-port!"));
  }
  return false;
}

bool TRig::LoadRigCommands()
{
  // The name comes from a settings file: it must stay inside the folder.
  const QString fileName = SafeChildPath(RigsFolder(), FSettings.Radio + QStringLiteral(".ini"));
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
    ShowStartError(QStringLiteral("Error initial rig data file!"));
    return false;
  }
  FRigCommands = std::make_unique<TRigCommands>(fileName, FSettings.CheckSetAnswer, FSettings.NoStatusCommands);
  FNoStatusCommands = FSettings.NoStatusCommands || FRigCommands->StatusCommands.empty();
  return true;
}

void TRig::ShowStartError(const QString& Reason) const
{
  MSG(QStringLiteral("Error start Radio \u2116 ") + QString::number(FTrxNumber) + QStringLiteral(":\n\r") + Reason,
      QStringLiteral("Error"));
}

// ---- The engine thread

void TRig::Execute()
{
  SendInitCommands();
  while (!Terminated()) {
    if (FNoStatusCommands) {
      SendQueuedCommands();
      FQueued.WaitFor(INFINITE);
      continue;
    }
    for (const TRigCommand& command : FRigCommands->StatusCommands) {
      if (Terminated()) {
        break;
      }
      PollStatus(command);
      WaitStatusPause();
    }
  }
  // Commands queued as the radio closes (transmit off among them) still go
  // out, without waiting for replies.
  TRigCommand command;
  qint64 value = 0;
  QByteArray bytes;
  while (FSafeSetCommandArray.GetCommand(command, value)) {
    if (SetCommandBytes(command, value, bytes)) {
      WriteCommand(bytes);
    }
  }
}

void TRig::TerminateRequested()
{
  FQueued.SetEvent();
  FStop.SetEvent();
}

void TRig::SendInitCommands()
{
  for (const TRigCommand& command : FRigCommands->InitCommands) {
    if (Terminated()) {
      return;
    }
    Exchange(command.CommandArray.ByteArray(), command, nullptr);
  }
}

void TRig::PollStatus(const TRigCommand& Command)
{
  if (Exchange(Command.CommandArray.ByteArray(), Command, &FState) != rvChanged) {
    return;
  }
  {
    std::lock_guard lock(FDataLock);
    FData = FState;
  }
  TraceState(FState);
  FCATParamsChanged = true;
}

// The pause after a status command; queued set commands go out as they come.
void TRig::WaitStatusPause()
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    SendQueuedCommands();
    const qint64 remaining = FSettings.StatusCommandPollInterval - timer.elapsed();
    if (remaining <= 0 || Terminated()) {
      return;
    }
    FQueued.WaitFor(remaining);
  }
}

void TRig::SendQueuedCommands()
{
  TRigCommand command;
  qint64 value = 0;
  while (!Terminated() && FSafeSetCommandArray.GetCommand(command, value)) {
    SendSetCommand(command, value);
  }
}

void TRig::SendSetCommand(const TRigCommand& Command, qint64 Value)
{
  QByteArray bytes;
  if (SetCommandBytes(Command, Value, bytes)) {
    Exchange(bytes, Command, nullptr);
    Pause(FSettings.SetCommandPollInterval);
  }
}

// A value its field cannot hold is not sent, only reported: a cut or
// wrapped number would tune the radio somewhere else.
bool TRig::SetCommandBytes(const TRigCommand& Command, qint64 Value, QByteArray& Bytes) const
{
  qint64 scaled = 0;
  const bool scaledOk = !Command.SetValue.InUse || ScaleSetValue(Value, Command.SetValue, scaled);
  if (scaledOk && BuildSetCommand(Command, scaled, Bytes)) {
    return true;
  }
  const QString text = QStringLiteral("Set ") + ParamBitToName(Command.ParamID) + QStringLiteral(" = ") +
                       QString::number(Value) + QStringLiteral(" does not fit its field: not sent");
  qWarning("Radio %d: %s", FTrxNumber, qPrintable(text));
  Trace(QStringLiteral(" ***Not sent***: ") + text + QStringLiteral("\n\n"));
  return false;
}

TReplyVerdict TRig::Exchange(const QByteArray& Bytes, const TRigCommand& Command, TRigData* State)
{
  WriteCommand(Bytes);
  TQZByteArray reply;
  const TReplyVerdict verdict =
      ReadReply(FCPort, Command, FSettings.Timeout, State, reply, [this] { return Terminated(); });
  if (ExpectsReply(Command)) {
    TraceBytes(" ***Read***: ", reply.ByteArray());
  }
  return verdict;
}

// A reply still on its way from an earlier command is dropped first.
void TRig::WriteCommand(const QByteArray& Bytes)
{
  if (!FCPort.Connected()) {
    return;
  }
  TraceBytes(" ***Write***: ", Bytes);
  FCPort.ClearRXBuffer();
  FCPort.WriteString(Bytes);
}

// A pause that only the end of the thread cuts short.
void TRig::Pause(int Milliseconds)
{
  if (Milliseconds > 0) {
    FStop.WaitFor(Milliseconds);
  }
}

// ---- Set commands (main thread)

void TRig::QueueCommand(const TRigCommand& Command, qint64 Value)
{
  if (Tracing()) {
    Trace(QStringLiteral("*********************\nSet ") + ParamBitToName(Command.ParamID) + QStringLiteral(" = ") +
          QString::number(Value) + QStringLiteral("\n*****************************\n\n"));
  }
  FSafeSetCommandArray.Add(Command, Value);
  FQueued.SetEvent();
}

bool TRig::QueueSetCommand(TRigParam Param, qint64 Value)
{
  if (!FRigCommands || !FRigCommands->SetCommands[Param].InUse) {
    return false;
  }
  QueueCommand(FRigCommands->SetCommands[Param], Value);
  return true;
}

void TRig::QueueBitCommand(quint32 Bit, TRigParam First, TRigParam Last)
{
  for (int param = First; param <= Last; ++param) {
    if (Bit == ParamBit(TRigParam(param))) {
      QueueSetCommand(TRigParam(param), 0);
      return;
    }
  }
}

void TRig::SetFreq(quint64 Value)
{
  if (QueueSetCommand(pmFreq, qint64(Value))) {
    return;
  }
  const quint32 vfo = RigData().Vfo;
  const bool vfoB = vfo == ParamBit(pmVfoBA) || vfo == ParamBit(pmVfoBB) || vfo == ParamBit(pmVfoB);
  if (vfoB) {
    SetFreqB(Value);
  } else {
    SetFreqA(Value);
  }
}

void TRig::SetFreqA(quint64 Value)
{
  if (!QueueSetCommand(pmFreqA, qint64(Value))) {
    QueueSetCommand(pmFreq, qint64(Value));
  }
}

void TRig::SetFreqB(quint64 Value)
{
  if (!QueueSetCommand(pmFreqB, qint64(Value))) {
    QueueSetCommand(pmFreq, qint64(Value));
  }
}

void TRig::SetPitch(qint32 Value)
{
  QueueSetCommand(pmPitch, Value);
}

void TRig::SetRitOffset(qint32 Value)
{
  QueueSetCommand(pmRitOffset, Value);
}

void TRig::SetRit0(bool Value)
{
  if (Value) {
    QueueSetCommand(pmRit0, 0);
  }
}

void TRig::SetVfo(quint32 Bit)
{
  QueueBitCommand(Bit, pmVfoAA, pmVfoSwap);
}

void TRig::SetSplit(quint32 Bit)
{
  QueueBitCommand(Bit, pmSplitOn, pmSplitOff);
}

void TRig::SetRit(quint32 Bit)
{
  QueueBitCommand(Bit, pmRitOn, pmRitOff);
}

void TRig::SetXit(quint32 Bit)
{
  QueueBitCommand(Bit, pmXitOn, pmXitOff);
}

void TRig::SetTx(quint32 Bit)
{
  QueueBitCommand(Bit, pmRx, pmTx);
}

void TRig::SetMode(quint32 Bit)
{
  QueueBitCommand(Bit, pmCW_U, pmFM);
}

void TRig::CustomCommandToCOMPort(const QByteArray& Command, int ReplyLength, const QByteArray& ReplyEnd)
{
  if (Command.isEmpty()) {
    return;
  }
  TRigCommand command;
  if (Command.startsWith('$')) {
    try {
      command.CommandArray.FromHexStr(QString::fromLatin1(Command.mid(1)), true);
    } catch (const EConvertError&) {
      MSG(QStringLiteral("Error Send Command: ") + QString::fromLatin1(Command) + QStringLiteral(" to COM port!"),
          QStringLiteral("Error!"));
      return;
    }
  } else {
    command.CommandArray.CopyFrom(Command);
  }
  command.InUse = true;
  command.ReplyLength = ReplyLength;
  command.ReplyEnd = ReplyEnd;
  QueueCommand(command, 0);
}

// ---- Trace

bool TRig::Tracing() const
{
  std::lock_guard lock(TraceLock);
  return bool(TraceSink());
}

void TRig::Trace(const QString& Text) const
{
  TRigTrace sink;
  {
    std::lock_guard lock(TraceLock);
    sink = TraceSink();
  }
  if (sink) {
    sink(FTrxNumber, TimeOfDay() + Text);
  }
}

void TRig::TraceBytes(const char* What, const QByteArray& Bytes) const
{
  if (Tracing()) {
    Trace(QLatin1String(What) + QStringLiteral("\n") + BytesToHexDump(Bytes.constData(), int(Bytes.size())) +
          QStringLiteral("\n\n"));
  }
}

void TRig::TraceState(const TRigData& State) const
{
  if (!Tracing()) {
    return;
  }
  const QString lf = QStringLiteral("\n");
  Trace(QStringLiteral("*** Params changed! ***") + lf + QStringLiteral("FREQ = ") + QString::number(State.Freq) + lf +
        QStringLiteral("FREQA = ") + QString::number(State.FreqA) + lf + QStringLiteral("FREQB = ") +
        QString::number(State.FreqB) + lf + QStringLiteral("VFO = ") + ParamBitToName(State.Vfo).mid(2) + lf +
        QStringLiteral("RITOFFSET = ") + QString::number(State.RitOffset) + lf + QStringLiteral("MODE = ") +
        QString::number(State.Mode) + lf + QStringLiteral("MODE = ") + ModeParamName(State.Mode) + lf +
        QStringLiteral("TX = ") + (State.Tx != ParamBit(pmRx) ? QStringLiteral("True") : QStringLiteral("False")) + lf +
        QStringLiteral("*****************************") + lf);
}
