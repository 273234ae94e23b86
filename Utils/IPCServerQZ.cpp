#include "Utils/IPCServerQZ.h"

#include "Utils/CommandLine.h"
#include "Utils/MessageBox.h"
#include "Utils/MessagesHook.h"
#include "platform/CodePage.h"

#include <atomic>
#include <cstring>

namespace {

enum : qint64 { ipcText = 0, ipcAnnounce = 1, ipcCloseOwner = 2 };

constexpr qint64 WriterMutexWaitMs = 1000;
constexpr qint64 ReaderMutexWaitMs = 10000;
// Fallback wake-ups only: the peer and WriteString wake the sender at once.
constexpr int FullBufferWaitMs = 100;
constexpr qint64 IdleWaitMs = 1000;

// The first word of a buffer: its first byte says whether a text waits, and
// the sender sleeps on the word until the reader empties the buffer.
uint32_t FirstWord(const char* Buffer)
{
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(const_cast<char*>(Buffer)))
      .load(std::memory_order_acquire);
}

// An empty text leaves the first byte 0, so the byte after it carries this
// marker until the reader has taken it; otherwise the next text would
// overtake the empty one. 0xFF never occurs in UTF-8 text.
constexpr char EmptyTextMarker = static_cast<char>(0xFF);

// Whether the first word of a buffer says a text (maybe empty) waits.
bool HoldsText(uint32_t FirstWordValue)
{
  char bytes[sizeof(FirstWordValue)];
  std::memcpy(bytes, &FirstWordValue, sizeof(bytes));
  return bytes[0] != 0 || bytes[1] == EmptyTextMarker;
}

void EmptyBuffer(char* Buffer)
{
  std::atomic_ref<char>(Buffer[1]).store(0, std::memory_order_relaxed);
  std::atomic_ref<char>(Buffer[0]).store(0, std::memory_order_release);
}

void StoreText(char* Buffer, const QByteArray& Text)
{
  std::memcpy(Buffer + 1, Text.constData() + 1, std::max<qsizetype>(Text.size() - 1, 0));
  Buffer[Text.size()] = 0;
  if (Text.isEmpty()) {
    std::atomic_ref<char>(Buffer[1]).store(EmptyTextMarker, std::memory_order_relaxed);
  }
  std::atomic_ref<char>(Buffer[0]).store(Text.isEmpty() ? 0 : Text.at(0), std::memory_order_release);
}

}  // namespace

QString IPCChannelName(const QString& ExecutablePath)
{
  QString name = ExecutablePath;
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
  FReadFileMutex = CreateGlobalMutex(Names.ReadMutex, false);
  FWriteFileMutex = CreateGlobalMutex(Names.WriteMutex, false);
  FReadMessage = MessageBus::RegisterWindowMessage(Names.ReadMessage);
  FWriteMessage = MessageBus::RegisterWindowMessage(Names.WriteMessage);
  OpenIPCMapFile(FMapFileRead, FFileRead, Names.ReadBuffer);
  OpenIPCMapFile(FMapFileWrite, FFileWrite, Names.WriteBuffer);
}

bool TIPCCustomQZ::OpenIPCMapFile(std::unique_ptr<TSharedMemory>& Mapping, char*& View, const QString& Name)
{
  TSharedMemoryError kind = smeNone;
  QString error;
  Mapping = TSharedMemory::Open(Name, BufferSize, &kind, &error);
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

void TIPCCustomQZ::WriteString(const QString& S)
{
  if (WriteNow(S)) {
    return;
  }
  if (SendCommands.Count() >= MaxQueuedTexts) {
    ReportDropped(SendCommands.GetStringAndDelete(0));
  } else {
    FDropped = 0;
  }
  SendCommands.Add(S);
  {
    std::lock_guard lock(FSenderLock);
    if (FreeThreadIfFinished(SendCommandsThread)) {
      SendCommandsThread = std::make_unique<TSendCommandsThread>(this);
      SendCommandsThread->Start();
    }
  }
  FSendWake.SetEvent();
}

// The usual case: nothing waits before the text and the peer has taken the
// last one, so the text goes into the buffer on the calling thread, without
// the hand-over to the sender thread and back.
bool TIPCCustomQZ::WriteNow(const QString& S)
{
  if (FFileWrite == nullptr || SendCommands.Count() != 0 || HoldsText(FirstWord(FFileWrite))) {
    return false;
  }
  if (FWriteFileMutex->Acquire(0) != wrSignaled) {
    return false;
  }
  // Checked again under the mutex, under which the sender thread takes texts.
  const bool free = SendCommands.Count() == 0 && !HoldsText(FirstWord(FFileWrite));
  if (free) {
    StoreText(FFileWrite, EncodeText8Cut(S, MaxTextBytes));
  }
  FWriteFileMutex->Release();
  if (free) {
    FDropped = 0;
    SignalStoredText();
  }
  return free;
}

void TIPCCustomQZ::SignalStoredText()
{
  const TWindowHandle remote = FRemoteHandle.load();
  if (remote != 0) {
    MessageBus::PostMessage(remote, FWriteMessage, ipcText, 0);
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
  if (FMapFileWrite) {
    FMapFileWrite->WakeWord(0);
  }
}

void TIPCCustomQZ::SendNext(TSendCommandsThread* Thread)
{
  if (SendCommands.Count() == 0 || FFileWrite == nullptr) {
    FSendWake.WaitFor(IdleWaitMs);
    return;
  }
  // The peer has not taken the previous text: sleep until it empties the buffer.
  const uint32_t word = FirstWord(FFileWrite);
  if (HoldsText(word)) {
    FMapFileWrite->WaitWhileWord(0, word, FullBufferWaitMs);
    return;
  }
  if (Thread->Terminated() || FWriteFileMutex->Acquire(WriterMutexWaitMs) != wrSignaled) {
    return;
  }
  if (SendCommands.Count() == 0) {  // a drop by WriteString took the last text
    FWriteFileMutex->Release();
    return;
  }
  const QByteArray text = EncodeText8Cut(SendCommands.GetStringAndDelete(0), MaxTextBytes);
  StoreText(FFileWrite, text);
  FWriteFileMutex->Release();
  SignalStoredText();
}

QString TIPCCustomQZ::ReadIncoming()
{
  if (FFileRead == nullptr || FReadFileMutex->Acquire(ReaderMutexWaitMs) != wrSignaled) {
    return {};
  }
  const void* end = std::memchr(FFileRead, 0, BufferSize);
  const int size = end == nullptr ? MaxTextBytes : static_cast<int>(static_cast<const char*>(end) - FFileRead);
  const QByteArray text(FFileRead, size);
  EmptyBuffer(FFileRead);
  FReadFileMutex->Release();
  FMapFileRead->WakeWord(0);
  return DecodeText8(text);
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
    const QString text = ReadIncoming();
    FReadEvent(this, text);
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
  OpenChannel({c + QStringLiteral(".QzMutexRead"), c + QStringLiteral(".QzMutexWrite"),
               c + QStringLiteral(".QzReadMessage"), c + QStringLiteral(".QzWriteMessage"),
               c + QStringLiteral(".QzReadMapFile"), c + QStringLiteral(".QzWriteMapFile")});
  if (OpenIPCMapFile(FMapFileForServerHandle, FFileForServerHandle, c + QStringLiteral(".QzServerHandle"))) {
    // Digits first and the first byte last, so the client never reads half a number.
    const QByteArray digits = QByteArray::number(FHandle);
    std::memcpy(FFileForServerHandle + 1, digits.constData() + 1, digits.size() - 1);
    FFileForServerHandle[digits.size()] = 0;
    std::atomic_ref<char>(*FFileForServerHandle).store(digits.at(0), std::memory_order_release);
  }
}

TIPCServerQZ::~TIPCServerQZ() = default;
