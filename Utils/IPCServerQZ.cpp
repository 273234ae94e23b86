#include "Utils/IPCServerQZ.h"

#include "Utils/MessageBox.h"
#include "Utils/MessagesHook.h"
#include "platform/CodePage.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

using namespace std::chrono_literals;

namespace {

enum : qint64 { ipcText = 0, ipcAnnounce = 1, ipcCloseOwner = 2 };
// The second parameter of a text message: 0 for the answer to the
// announcement, this for a sender's notice that texts wait.
constexpr qint64 TextsWaitNotice = 1;

// Fallback wake-ups only: the peer and WriteString wake the sender at once.
constexpr int FullRingWaitMs = 100;
constexpr qint64 IdleWaitMs = 1000;

// After a text went out or came in, the main thread polls this long for the
// next one before it sleeps: a peer that answers does so well within it; a
// later text is left to wake the thread.
constexpr std::chrono::microseconds PollWindow{200};
// A poll that found nothing, or lost the processor to another thread (ran
// this much longer than the thread had it), stops polling for a hundred
// times the time it lost, at most a second: so polling costs at most a
// hundredth of the time, and on a machine with no processor to spare, where
// it only keeps the peer from running, it mostly stays off.
constexpr std::chrono::microseconds PreemptedPollSlack{30};
constexpr int HoldOffPerLostTime = 100;
constexpr std::chrono::nanoseconds MaxPollHoldOff = std::chrono::seconds(1);

std::chrono::nanoseconds SteadyNow()
{
  return std::chrono::steady_clock::now().time_since_epoch();
}

std::chrono::nanoseconds ThreadProcessorTime()
{
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// The 8-bit form of a text as the channel carries it: cut at a character
// boundary to fit a slot, and ended at its first zero byte.
QByteArray ChannelText(const QString& S)
{
  QByteArray text = EncodeText8Cut(S, TIPCCustomQZ::MaxTextBytes);
  const qsizetype zero = text.indexOf('\0');
  if (zero >= 0) {
    text.truncate(zero);
  }
  return text;
}

}  // namespace

QString IPCChannelName(const QString& ExecutablePath)
{
  const QString canonical = QFileInfo(ExecutablePath).canonicalFilePath();
  QString name = canonical.isEmpty() ? ExecutablePath : canonical;
  return name.replace(u'\\', u'_').replace(u':', u'_').replace(u'/', u'_');
}

// ---- TSendCommandsThread

void TSendCommandsThread::Execute()
{
  while (!Terminated()) {
    FOwner->SendNext(this);
  }
}

void TSendCommandsThread::TerminateRequested()
{
  FOwner->WakeSender();
}

// ---- TIPCCustomQZ

TIPCCustomQZ::TIPCCustomQZ(const QString& ChannelName) : FChannelName(ChannelName)
{
  QString error;
  FHandle = MessageBus::AllocateHandle(this, &error);
  if (FHandle == 0) {
    MSG(error, QStringLiteral("Error!"), mbIconError, true);
  }
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { PollBeforeSleeping(); });
  }
}

TIPCCustomQZ::~TIPCCustomQZ()
{
  {
    std::lock_guard lock(FSenderLock);
    FreeThreadAndNil(SendCommandsThread);
  }
  MessageBus::DeallocateHandle(FHandle);
}

void TIPCCustomQZ::OpenChannel(const TChannelObjects& Names)
{
  FReadMessage = MessageBus::RegisterWindowMessage(Names.ReadMessage);
  FWriteMessage = MessageBus::RegisterWindowMessage(Names.WriteMessage);
  if (OpenIPCMapFile(FMapFileRead, FFileRead, Names.ReadBuffer, TChannelRing::BlockSize)) {
    FIncoming = TChannelRing(FMapFileRead.get());
    // A notice the last reader of this ring never answered is owed to nobody.
    FIncoming.ClearNotice();
  }
  if (OpenIPCMapFile(FMapFileWrite, FFileWrite, Names.WriteBuffer, TChannelRing::BlockSize)) {
    FOutgoing = TChannelRing(FMapFileWrite.get());
  }
}

bool TIPCCustomQZ::OpenIPCMapFile(std::unique_ptr<TSharedMemory>& Mapping, char*& View, const QString& Name,
                                  size_t Size)
{
  TSharedMemoryError kind = smeNone;
  QString error;
  Mapping = TSharedMemory::Open(Name, Size, &kind, &error);
  if (!Mapping) {
    qWarning("Channel buffer %s: %s", qPrintable(Name), qPrintable(error));
    if (kind == smeOpen) {
      MSG(QStringLiteral("Can not open FileMapping!"), QStringLiteral("Error!"), mbIconError, true);
    }
    MSG(QStringLiteral("Can not connest FileMapping!"), QStringLiteral("Error!"), mbIconError, true);
    View = nullptr;
    return false;
  }
  View = Mapping->Data();
  return true;
}

// The usual case: nothing waits before the text and the ring has room, so
// the text goes in on the calling thread, without the hand-over to the
// sender thread and back.
void TIPCCustomQZ::WriteString(const QString& S)
{
  bool queued = false;
  std::optional<QString> dropped;
  {
    std::lock_guard lock(FWriteLock);
    queued = SendCommands.Count() != 0 || !FOutgoing.Append(ChannelText(S));
    if (queued) {
      dropped = Enqueue(S);
    }
  }
  NoteTraffic();
  if (dropped) {
    ReportDropped(*dropped);
  } else {
    FDropped = 0;
  }
  if (queued) {
    StartSender();
  } else {
    SignalStoredTexts();
  }
}

std::optional<QString> TIPCCustomQZ::Enqueue(const QString& S)
{
  std::optional<QString> dropped;
  if (SendCommands.Count() >= MaxQueuedTexts) {
    dropped = SendCommands.GetStringAndDelete(0);
  }
  SendCommands.Add(S);
  return dropped;
}

void TIPCCustomQZ::StartSender()
{
  {
    std::lock_guard lock(FSenderLock);
    if (FreeThreadIfFinished(SendCommandsThread)) {
      SendCommandsThread = std::make_unique<TSendCommandsThread>(this);
      SendCommandsThread->Start();
    }
  }
  FSendWake.SetEvent();
}

void TIPCCustomQZ::SignalStoredTexts()
{
  if (!FOutgoing.ClaimNotice()) {
    return;
  }
  const TWindowHandle remote = FRemoteHandle.load();
  // Unsent, the notice is owed still: the next text or the peer's
  // announcement brings it.
  if (remote == 0 || !MessageBus::PostMessage(remote, FWriteMessage, ipcText, TextsWaitNotice)) {
    FOutgoing.ClearNotice();
  }
}

// The first drop of a run is reported, then every hundredth, so a dead peer
// does not flood the messages list.
void TIPCCustomQZ::ReportDropped(const QString& Text)
{
  const int dropped = ++FDropped;
  if (dropped == 1 || dropped % 100 == 0) {
    AddToMessagesList(QStringLiteral("Channel %1: the peer does not read; %2 text(s) dropped, the last \"%3\"")
                          .arg(FChannelName)
                          .arg(dropped)
                          .arg(Text));
  }
}

void TIPCCustomQZ::WakeSender()
{
  FSendWake.SetEvent();
  FOutgoing.WakeWriter();
}

void TIPCCustomQZ::SendNext(TSendCommandsThread* Thread)
{
  if (SendCommands.Count() == 0 || !FOutgoing.Usable()) {
    FSendWake.WaitFor(IdleWaitMs);
    return;
  }
  if (FOutgoing.Full()) {
    FOutgoing.WaitForRoom(FullRingWaitMs);
    if (FOutgoing.Full()) {
      // Still full: in case the notice was lost, the peer is told again.
      FOutgoing.ClearNotice();
      SignalStoredTexts();
    }
    return;
  }
  if (!Thread->Terminated()) {
    MoveQueuedTexts();
    SignalStoredTexts();
  }
}

void TIPCCustomQZ::MoveQueuedTexts()
{
  std::lock_guard lock(FWriteLock);
  while (SendCommands.Count() != 0 && FOutgoing.Append(ChannelText(SendCommands.GetString(0)))) {
    SendCommands.Delete(0);
  }
}

void TIPCCustomQZ::NoteTraffic()
{
  FLastTraffic = SteadyNow().count();
}

// Runs each time the event loop is about to sleep, nested loops too. Texts
// that wait in the ring are being read already (their notice arrived, or is
// on its way), so the loop has work and is not held up. The poll only finds
// that a message waits; the event loop delivers it as before.
void TIPCCustomQZ::PollBeforeSleeping()
{
  const std::chrono::nanoseconds now = SteadyNow();
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
      PollWindow - (now - std::chrono::nanoseconds(FLastTraffic)));
  if (left.count() <= 0 || now < FNoPollBefore || FIncoming.Waiting()) {
    return;
  }
  const std::chrono::nanoseconds processorBefore = ThreadProcessorTime();
  const bool arrived = MessageBus::PollForMessage(left);
  const std::chrono::nanoseconds polled = SteadyNow() - now;
  const std::chrono::nanoseconds stalled = polled - (ThreadProcessorTime() - processorBefore);
  const std::chrono::nanoseconds lost = !arrived ? polled : stalled > PreemptedPollSlack ? stalled : 0ns;
  FNoPollBefore = now + std::min(lost * HoldOffPerLostTime, MaxPollHoldOff);
}

void TIPCCustomQZ::ReadIncoming(bool AnswerRead)
{
  const uint32_t end = FIncoming.BeginReading();
  const QPointer<TIPCCustomQZ> alive(this);
  bool delivered = false;
  QByteArray text;
  // The handler may close the channel or drop itself.
  while (FReadEvent && FIncoming.Take(end, text)) {
    NoteTraffic();
    delivered = true;
    FReadEvent(this, DecodeText8(text));
    if (!alive) {
      return;
    }
  }
  if (!delivered && AnswerRead && FReadEvent) {
    FReadEvent(this, QString());
  }
}

bool TIPCCustomQZ::event(QEvent* Event)
{
  if (Event->type() == TBusMessageEvent::EventType()) {
    WndProc(*static_cast<TBusMessageEvent*>(Event));
    return true;
  }
  return QObject::event(Event);
}

void TIPCCustomQZ::WndProc(const TBusMessageEvent& Message)
{
  if (Message.Msg != FReadMessage) {
    return;
  }
  if (Message.WParam == ipcAnnounce) {
    FRemoteHandle = static_cast<TWindowHandle>(Message.LParam);
    MessageBus::PostMessage(FRemoteHandle.load(), FWriteMessage, ipcText, 0);
  } else if (Message.WParam == ipcCloseOwner) {
    if (FOnCloseOwnerApp) {
      FOnCloseOwnerApp(this);
    }
  } else if (FReadEvent) {
    ReadIncoming(Message.WParam == ipcText && Message.LParam == 0);
  }
}

void TIPCCustomQZ::CloseRemoteApp()
{
  const TWindowHandle remote = FRemoteHandle.load();
  if (remote != 0) {
    MessageBus::PostMessage(remote, FWriteMessage, ipcCloseOwner, static_cast<qint64>(FHandle));
  }
}

// ---- TIPCServerQZ

TIPCServerQZ::TIPCServerQZ(const QString& ChannelName) : TIPCCustomQZ(ChannelName)
{
  const QString& c = ChannelName;
  OpenChannel({c + QStringLiteral(".QzReadMessage"), c + QStringLiteral(".QzWriteMessage"),
               c + QStringLiteral(".QzReadMapFile"), c + QStringLiteral(".QzWriteMapFile")});
  if (OpenIPCMapFile(FMapFileForServerHandle, FFileForServerHandle, c + QStringLiteral(".QzServerHandle"),
                     BufferSize)) {
    // Digits first and the first byte last, so the client never reads half a number.
    const QByteArray digits = QByteArray::number(FHandle);
    std::memcpy(FFileForServerHandle + 1, digits.constData() + 1, digits.size() - 1);
    FFileForServerHandle[digits.size()] = 0;
    std::atomic_ref<char>(*FFileForServerHandle).store(digits.at(0), std::memory_order_release);
  }
}

TIPCServerQZ::~TIPCServerQZ() = default;
