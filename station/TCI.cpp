/*
 * Keeps a WebSocket link to a TCI server, sends it text commands and mirrors the radio's state
 * from its notifications. AddCommandToTCI builds a command and its pacing delay on the caller's
 * thread, then posts both to TTCISocket, which owns the queue and lives on FThread. Incoming text
 * runs from Received through HandleNotification to HandleOwn, which change FData under FLock;
 * TCIData hands out a copy. Signals return to the owner's thread through OnMainThread. The socket
 * must be opened, used and shut down on FThread, and the destructor stops that thread only after
 * the shutdown is done.
 */
#include "station/TCI.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "station/RigParams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <array>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

constexpr quint64 DefaultSavedDDS = 14000000;

// A steady clock, so setting the system time cannot stretch or shorten a pacing delay.
qint64 NowMs()
{
  using namespace std::chrono;
  // Never 0, which means "no frequency change pending".
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

bool IsFrequencyCommand(const QString& UpperCommand)
{
  return UpperCommand == QLatin1String("IF") || UpperCommand == QLatin1String("DDS") ||
         UpperCommand == QLatin1String("VFO") || UpperCommand == QLatin1String("MODULATION");
}

// Digits with a leading "-"; anything else raises std::invalid_argument,
// which ends the handling of the block it came in.
template <class T>
void Number(const QString& Text, T& Value)
{
  // Value is written before the check, so it holds 0 when the exception is raised.
  bool ok = false;
  if constexpr (std::is_unsigned_v<T>) {
    Value = T(Text.trimmed().toULongLong(&ok));
  } else {
    Value = T(Text.trimmed().toLongLong(&ok));
  }
  if (!ok) {
    throw std::invalid_argument("not a number");
  }
}

// Read in both directions, by IntToMode and ModeToInt, so the names must be in the upper case that
// HandleNotification produces.
const std::array<std::pair<TRigParam, const char*>, 7> ModeNames = {{
    {pmCW_U, "CW"},
    {pmSSB_U, "USB"},
    {pmSSB_L, "LSB"},
    {pmDIG_U, "DIGU"},
    {pmDIG_L, "DIGL"},
    {pmAM, "AM"},
    {pmFM, "NFM"},
}};

}  // namespace

void TTCI::OnMainThread(std::function<void()> Proc)
{
  // Queued on this object, so Proc runs later on its thread, and Qt drops the call if the object
  // is destroyed first. The program state is tested when Proc is due, not when it is posted.
  QMetaObject::invokeMethod(
      this,
      [Proc = std::move(Proc)] {
        if (AppState.load() == asRunning) {
          Proc();
        }
      },
      Qt::QueuedConnection);
}

bool TTCIData::IsNewer(qint32 CheckMajorVersion, qint32 CheckMinorVersion) const
{
  // Strictly newer: against 1.4, both 1.5 and 2.0 pass but 1.4 itself does not. The minor number
  // counts only when the major ones are equal.
  return MajorVersion != CheckMajorVersion ? MajorVersion > CheckMajorVersion : MinorVersion > CheckMinorVersion;
}

// Holds back the first command that follows a frequency change too closely: 30 ms after the change
// the delay is PacingMs - 30. Clearing LastFreqChange lets the commands after it go without a
// delay of their own, unless this command is itself a frequency change and starts the period
// again.
quint32 TCIPacingDelay(const QString& UpperCommand, qint64 Now, qint64& LastFreqChange)
{
  quint32 delay = 0;
  const qint64 passed = Now - LastFreqChange;
  if (LastFreqChange != 0 && passed <= TTCI::PacingMs) {
    // The time may have been stored by the other thread after Now was taken; the negative
    // difference counts as 0, so the delay never exceeds PacingMs.
    delay = quint32(TTCI::PacingMs - std::max<qint64>(passed, 0));
    LastFreqChange = 0;
  }
  if (IsFrequencyCommand(UpperCommand)) {
    LastFreqChange = Now;
  }
  return delay;
}

QString TCIArgument(const QString& Args)
{
  // A ";" ends a command, so one inside an argument would split it in two: "TEST;STOP" becomes
  // "TESTSTOP". Control characters such as line ends go as well.
  QString clean;
  clean.reserve(Args.size());
  for (const QChar c : Args) {
    if (c != QLatin1Char(';') && c.category() != QChar::Other_Control) {
      clean += c;
    }
  }
  return clean;
}

QString TCICommandText(const QString& Command, const QString& Args, const QString& RadioNumber)
{
  // Without arguments the command goes out as given, with no radio number and no cleaning:
  // "CW_MACROS_SPEED:6" only gains its ";". With them, "DDS" and "14000000" for radio 0 give
  // "DDS:0,14000000;".
  if (Args.isEmpty()) {
    return Command.endsWith(QLatin1Char(';')) ? Command : Command + QLatin1Char(';');
  }
  QString args = TCIArgument(Args);
  if (Command.toUpper() == QLatin1String("CW_MACROS")) {
    args = args.toLower();
  }
  return Command + QLatin1Char(':') + RadioNumber + QLatin1Char(',') + args + QLatin1Char(';');
}

// ----------------------------------------------------------------- TTCISocket

// The WebSocket and its send queue, on the client's own thread.
class TTCISocket : public QObject {
public:
  explicit TTCISocket(TTCI& Owner) : FOwner(Owner) {}

  // Must run on FThread: the socket and timer are created here and not in the constructor, which
  // runs before the move to that thread.
  void Open()
  {
    FSocket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    FReconnect = new QTimer(this);
    FReconnect->setSingleShot(true);
    FReconnect->setInterval(TTCI::ReconnectMs);
    connect(FReconnect, &QTimer::timeout, this, [this] { Connect(); });
    connect(FSocket, &QWebSocket::connected, this, [this] { FOwner.SetActive(true); });
    connect(FSocket, &QWebSocket::disconnected, this, [this] { LinkEnded(); });
    connect(FSocket, &QWebSocket::textMessageReceived, this, [this](const QString& Text) { Received(Text); });
    Connect();
  }

  // Queues Text, sent after Delay ms; a delay holds back what follows too.
  void Queue(const QString& Text, quint32 Delay)
  {
    // Entries leave strictly in order, so a delayed one also holds those behind it.
    FQueue.push_back({Text, Delay});
    Pump();
  }

  // What is queued goes out at once, then a proper close.
  void Shutdown()
  {
    // Set first, so that the disconnect caused by close() does not start the reconnect timer.
    FClosing = true;
    FReconnect->stop();
    // Remaining delays are ignored here, so a STOP queued by the destructor still leaves before
    // the close.
    for (const auto& [text, delay] : FQueue) {
      FSocket->sendTextMessage(text);
    }
    FQueue.clear();
    FSocket->flush();
    FSocket->close();
    delete FSocket;
    // A pending delay timer may still call Pump, which tests for this null.
    FSocket = nullptr;
  }

private:
  void Connect()
  {
    // Commands left from the former link are dropped, not sent late to the new one.
    FQueue.clear();
    {
      const std::lock_guard<std::mutex> lock(FOwner.FLock);
      // Back to 1.0 until the server sends PROTOCOL, so Align uses its older form till then.
      FOwner.FData.MajorVersion = 1;
      FOwner.FData.MinorVersion = 0;
    }
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(FOwner.FAddress);
    url.setPort(FOwner.FPort);
    FSocket->open(url);
  }

  void LinkEnded()
  {
    FOwner.SetActive(false);
    if (!FClosing) {
      FReconnect->start();
    }
  }

  void Pump()
  {
    while (!FWaiting && !FQueue.empty() && FSocket && FOwner.Active()) {
      if (FQueue.front().second > 0) {
        FWaiting = true;
        // The front entry's delay is set to 0 as the timer starts, so the next Pump sends it
        // instead of waiting again. Meanwhile FWaiting stops a Pump called from Queue from
        // overtaking it.
        QTimer::singleShot(int(std::exchange(FQueue.front().second, 0)), this, [this] {
          FWaiting = false;
          Pump();
        });
        return;
      }
      FSocket->sendTextMessage(FQueue.front().first);
      FQueue.pop_front();
    }
  }

  void Received(const QString& Text)
  {
    bool changed = false;
    for (const QString& command : Text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      try {
        // The call stands left of "||" so that it runs even when an earlier command has already
        // set changed.
        changed = FOwner.HandleNotification(command) || changed;
      } catch (const std::invalid_argument&) {
        // A number that is not one ends the handling of this block.
        break;
      }
    }
    // Reached after a break too, so changes made before a bad number are still reported.
    if (changed) {
      FOwner.FCATParamsChanged = true;
    }
    // The READY must open the message. START goes straight to the socket, past the queue and its
    // delays.
    if (FOwner.FAutoStart && Text.trimmed().toUpper().startsWith(QLatin1String("READY"))) {
      FSocket->sendTextMessage(QStringLiteral("START;"));
    }
  }

  TTCI& FOwner;
  QWebSocket* FSocket = nullptr;
  QTimer* FReconnect = nullptr;
  std::deque<std::pair<QString, quint32>> FQueue;
  bool FWaiting = false;
  bool FClosing = false;
};

// ----------------------------------------------------------------------- TTCI

TTCI::TTCI(TQZIniFile& CATSetupFile, int TrxNumber, std::atomic<bool>& CATParamsChanged)
    : FTrxNumber(TrxNumber), FCATParamsChanged(CATParamsChanged)
{
  const QString section;
  FAddress = CATSetupFile.ReadString(section, QStringLiteral("Address"), QStringLiteral("localhost"));
  FPort = quint16(CATSetupFile.ReadInteger(section, QStringLiteral("Port"), 40001));
  // The file counts radios from 1 and the protocol from 0, so RadioNumber 1 becomes "0".
  // HandleNotification compares this text with the first argument.
  FTCIRadioNumber = QString::number(CATSetupFile.ReadInteger(section, QStringLiteral("RadioNumber"), TrxNumber) - 1);
  DebugMode = CATSetupFile.ReadBool(section, QStringLiteral("DebugMode"), false);
  ShowSpots = CATSetupFile.ReadBool(section, QStringLiteral("ShowSpots"), true);
  SetCenterPanorama = CATSetupFile.ReadBool(section, QStringLiteral("SetCenterPanorama"), false);
  FAutoStart = CATSetupFile.ReadBool(section, QStringLiteral("AutoStart"), false);
  FAutoStop = CATSetupFile.ReadBool(section, QStringLiteral("AutoStop"), false);
  const QString colours = QStringLiteral("SpotColors");
  NewCountry_Color = quint32(CATSetupFile.ReadInteger(colours, QStringLiteral("NewCountry"), 0x0000FF));
  NewBand_Color = quint32(CATSetupFile.ReadInteger(colours, QStringLiteral("NewBand"), 0xFF0000));
  NotCfmBand_Color = quint32(CATSetupFile.ReadInteger(colours, QStringLiteral("NotCfmBand"), 0x008000));
  NotNeed_Color = quint32(CATSetupFile.ReadInteger(colours, QStringLiteral("NotNeed"), 0xFFFFFF));
  const TQZIniFile* main = MainIniFile();
  // Set before the thread starts, so no lock is needed. The value is the one the destructor last
  // saved, or the default.
  FData.DDS = main ? main->ReadUInt64(QStringLiteral("MainSetup"), QStringLiteral("SavedDDS"), DefaultSavedDDS)
                   : DefaultSavedDDS;

  FThread = std::make_unique<QThread>();
  FSocket = new TTCISocket(*this);
  // Moved before the thread starts; the queued call below then runs Open on the new thread. Once
  // the thread finishes, deleteLater frees the socket object.
  FSocket->moveToThread(FThread.get());
  QObject::connect(FThread.get(), &QThread::finished, FSocket, &QObject::deleteLater);
  FThread->start();
  QMetaObject::invokeMethod(
      FSocket, [this] { FSocket->Open(); }, Qt::QueuedConnection);
}

TTCI::~TTCI()
{
  // Sent only when the whole program closes, not when this object is merely replaced. It is posted
  // ahead of Shutdown to the same thread, so it is already in the queue when Shutdown empties it.
  if (FAutoStop && AppState.load() == asClosing) {
    AddCommandToTCI(QStringLiteral("STOP"));
  }
  // Waits until the socket is closed and deleted. Calling this from FThread itself would deadlock.
  QMetaObject::invokeMethod(
      FSocket, [this] { FSocket->Shutdown(); }, Qt::BlockingQueuedConnection);
  FActive = false;
  FThread->quit();
  // The thread must have ended before the members it uses are destroyed.
  FThread->wait();
  if (TQZIniFile* main = MainIniFile()) {
    main->WriteUInt64(QStringLiteral("MainSetup"), QStringLiteral("SavedDDS"), TCIData().DDS);
  }
}

TTCIData TTCI::TCIData() const
{
  const std::lock_guard<std::mutex> lock(FLock);
  return FData;
}

void TTCI::SetActive(bool Active)
{
  // Only a real change passes, so a repeated state emits no second LinkChanged.
  if (FActive.exchange(Active) == Active) {
    return;
  }
  OnMainThread([this, Active] { emit LinkChanged(Active); });
}

void TTCI::AddCommandToTCI(const QString& Command, const QString& Args)
{
  // Commands given while the link is down are dropped, not kept for the next connection.
  if (!Active()) {
    return;
  }
  const QString text = TCICommandText(Command, Args, FTCIRadioNumber);
  if (DebugMode) {
    DebugLine(text);
  }
  // Shared with HandleOwn, which stores the time of frequency changes reported by the server, so
  // those hold back our next command too.
  qint64 last = FLastFreqChange.load();
  const quint32 delay = TCIPacingDelay(Command.toUpper(), NowMs(), last);
  FLastFreqChange = last;
  QMetaObject::invokeMethod(
      FSocket, [this, text, delay] { FSocket->Queue(text, delay); }, Qt::QueuedConnection);
}

void TTCI::DebugLine(const QString& Text) const
{
  const QString fileName = DataPath(QStringLiteral("Debug/TCI_Debug.txt"));
  // The folder is made if needed; a file that cannot be opened is skipped silently.
  QDir().mkpath(QFileInfo(fileName).path());
  QFile file(fileName);
  if (file.open(QIODevice::Append)) {
    file.write(Text.toUtf8() + "\r\n");
  }
}

void TTCI::CWMacros(const QString& Macros)
{
  AddCommandToTCI(QStringLiteral("cw_macros"), Macros);
}

void TTCI::CWSpeed(int CWspeed)
{
  // The server counts speed in steps of 5, rounded to the nearest: 27 gives 5 and 28 gives 6.
  // HandleNotification multiplies by 5 on the way back.
  AddCommandToTCI(QStringLiteral("CW_MACROS_SPEED:") + QString::number(qRound(CWspeed / 5.0)));
}

void TTCI::CWStop()
{
  AddCommandToTCI(QStringLiteral("CW_MACROS_STOP"));
}

void TTCI::SendSpot(const QString& Call, const QString& Mode, quint64 FreqHz, quint32 Colour, const QString& Text)
{
  // A "," in the call or mode would shift the fields after it.
  const auto field = [](const QString& Value) {
    return TCIArgument(Value).replace(QLatin1Char(','), QLatin1Char(' '));
  };
  // Passed as the command without arguments, so no radio number is added and TCICommandText cleans
  // nothing; the fields are therefore cleaned here. Text is the last field and may keep its
  // commas.
  AddCommandToTCI(QStringLiteral("SPOT:") + field(Call) + QLatin1Char(',') + field(Mode) + QLatin1Char(',') +
                  QString::number(FreqHz) + QLatin1Char(',') + QString::number(Colour) + QLatin1Char(',') +
                  TCIArgument(Text));
}

// After protocol 1.4 the offset is set to 0 and DDS goes straight to Freq. Up to 1.4 DDS is placed
// so that the current offset still lands on Freq: 14025000 with an IF_A of 5000 gives 14020000.
void TTCI::Align(quint64 Freq)
{
  const TTCIData data = TCIData();
  if (data.IsNewer(1, 4)) {
    AddCommandToTCI(QStringLiteral("IF"), QStringLiteral("0,0"));
    AddCommandToTCI(QStringLiteral("DDS"), QString::number(Freq));
  } else {
    AddCommandToTCI(QStringLiteral("IF"), QStringLiteral("0,1"));
    AddCommandToTCI(QStringLiteral("DDS"), QString::number(qint64(Freq) - data.IF_A));
  }
}

QString TTCI::IntToMode(quint32 ModeInt)
{
  for (const auto& [param, name] : ModeNames) {
    if (ModeInt == ParamBit(param)) {
      return QLatin1String(name);
    }
  }
  return QStringLiteral("???");
}

quint32 TTCI::ModeToInt(const QString& Mode)
{
  for (const auto& [param, name] : ModeNames) {
    if (Mode == QLatin1String(name)) {
      return ParamBit(param);
    }
  }
  return 0x1;
}

// One notification, name and arguments upper-cased; true for a state change.
// Raises std::invalid_argument for a number that is not one.
bool TTCI::HandleNotification(const QString& Text)
{
  const QString upper = Text.trimmed().toUpper();
  const qsizetype colon = upper.indexOf(QLatin1Char(':'));
  const QString name = colon < 0 ? upper : upper.left(colon);
  // "dds:0,14000000" gives the name "DDS" and the arguments "0" and "14000000".
  const QStringList args = colon < 0 ? QStringList() : upper.mid(colon + 1).split(QLatin1Char(','));
  // Held to the end, HandleOwn included, and not recursive, so nothing called from here may use
  // TCIData. Signals are only posted, so their slots run without the lock.
  const std::lock_guard<std::mutex> lock(FLock);
  if (name == QLatin1String("PROTOCOL") && args.size() >= 2) {
    const QStringList version = args[1].split(QLatin1Char('.'));
    // toInt gives 0 for an unreadable part, so a strange version does not end the block as Number
    // would.
    FData.MajorVersion = version[0].toInt();
    FData.MinorVersion = version.size() > 1 ? version[1].toInt() : 0;
    return false;
  }
  if (name == QLatin1String("IF_LIMITS") && args.size() == 2) {
    Number(args[0], FData.IFLimit_Low);
    Number(args[1], FData.IFLimit_Up);
    return true;
  }
  if (name == QLatin1String("CW_MACROS_DELAY") && args.size() == 1) {
    Number(args[0], FData.CWMacrosDelay);
    return false;
  }
  if (name == QLatin1String("CW_MACROS_SPEED") && args.size() == 1) {
    Number(args[0], FData.CWMacrosSpeed);
    const int speed = FData.CWMacrosSpeed * 5;
    OnMainThread([this, speed] { emit CWSpeedReported(speed); });
    return true;
  }
  if ((name == QLatin1String("CLICKED_ON_SPOT") && args.size() == 2) ||
      (name == QLatin1String("RX_CLICKED_ON_SPOT") && args.size() == 4)) {
    // The call as the server sent it, not upper-cased.
    const QStringList original = Text.trimmed().mid(colon + 1).split(QLatin1Char(','));
    // The call is second from last in both the two- and the four-argument form, with the frequency
    // after it.
    const QString call = original[original.size() - 2].trimmed();
    quint64 freq = 0;
    Number(args.last(), freq);
    OnMainThread([this, call, freq] { emit SpotClicked(call, freq); });
    return false;
  }
  // The notifications above are handled whatever the receiver; from here on the first argument
  // must be our own radio number.
  if (!args.isEmpty() && args[0] == FTCIRadioNumber) {
    return HandleOwn(name, args);
  }
  return false;
}

// A notification for this receiver; FLock is held.
bool TTCI::HandleOwn(const QString& Name, const QStringList& Args)
{
  // Marks a frequency change made at the radio, so that the next command is paced as after one of
  // our own.
  const auto frequencyType = [this] { FLastFreqChange = NowMs(); };
  // Anything but TRUE, a missing argument included, counts as off.
  const bool on = Args.size() >= 2 && Args[1] == QLatin1String("TRUE");
  if (Name == QLatin1String("VFO") && Args.size() == 3) {
    Number(Args[2], Args[1] == QLatin1String("0") ? FData.Vfo1 : FData.Vfo2);
    frequencyType();
    return Args[1] == QLatin1String("0") || Args[1] == QLatin1String("1");
  }
  if (Name == QLatin1String("DDS") && Args.size() >= 2) {
    Number(Args[1], FData.DDS);
    frequencyType();
    return true;
  }
  if (Name == QLatin1String("IF") && Args.size() == 3) {
    Number(Args[2], Args[1] == QLatin1String("0") ? FData.IF_A : FData.IF_B);
    frequencyType();
    return true;
  }
  if (Name == QLatin1String("MODULATION") && Args.size() >= 2) {
    FData.Mode = Args[1];
    // Kept in step with the text; a name missing from ModeNames is stored as 0x1.
    FData.ModeInt = ModeToInt(Args[1]);
    frequencyType();
    return true;
  }
  if (Name == QLatin1String("TRX") && Args.size() >= 2) {
    FData.Tx = ParamBit(on ? pmTx : pmRx);
    return true;
  }
  if (Name == QLatin1String("SPLIT_ENABLE") && Args.size() >= 2) {
    FData.Split = ParamBit(on ? pmSplitOn : pmSplitOff);
    // Split also decides the VFO pair, so both fields change together.
    FData.Vfo = ParamBit(on ? pmVfoAB : pmVfoAA);
    return true;
  }
  if (Name == QLatin1String("RIT_ENABLE") && Args.size() >= 2) {
    FData.Rit = ParamBit(on ? pmRitOn : pmRitOff);
    return true;
  }
  if (Name == QLatin1String("XIT_ENABLE") && Args.size() >= 2) {
    FData.Xit = ParamBit(on ? pmXitOn : pmXitOff);
    return true;
  }
  if (Name == QLatin1String("RIT_OFFSET") && Args.size() >= 2) {
    Number(Args[1], FData.RitOffset);
    return true;
  }
  if (Name == QLatin1String("XIT_OFFSET") && Args.size() >= 2) {
    Number(Args[1], FData.XitOffset);
    return true;
  }
  return false;
}
