// Feeds arbitrary datagrams to this process's message-bus endpoint, as any
// program of the same user could send them, with the server end of an
// inter-process channel as the receiving window, and arbitrary bytes at the
// start of the channel's incoming ring (positions, flags, first slots). Some
// datagrams are raw bytes; others are well formed around the channel's own
// message names, so the channel's announce, close and text paths run. Nothing may crash, overread, or stop
// the endpoint from delivering.

#include "Utils/IPCServerQZ.h"
#include "fuzz/FuzzSupport.h"
#include "platform/MessageBus.h"
#include "platform/RuntimeFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

namespace {

const QString Channel = QStringLiteral("fuzzchannel");

TIPCServerQZ* Server = nullptr;
qsizetype TextBytes = 0;
int SendFd = -1;
sockaddr_un Endpoint{};

void EndRun()
{
  delete Server;
  Server = nullptr;
  close(SendFd);
}

// The bus's datagram header, as the protocol lays it out.
struct TDatagramHeader {
  quint32 Magic;
  quint32 Window;
  qint64 WParam;
  qint64 LParam;
  quint32 Msg;
  quint32 NameLength;
};

QByteArray WellFormedDatagram(FuzzedDataProvider& Input)
{
  TDatagramHeader header{0x5A514D42, 0, 0, 0, 0, 0};
  const TWindowHandle window = Server->Handle();
  switch (Input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      header.Window = 0;
      break;
    case 1:
      header.Window = quint32(window & 0xFFFFFFFFu);
      break;
    default:
      header.Window = Input.ConsumeIntegral<quint32>();
      break;
  }
  // The channel's kinds (text, announce, close) and any other.
  const int kind = Input.ConsumeIntegralInRange(0, 3);
  header.WParam = kind < 3 ? kind : Input.ConsumeIntegral<qint64>();
  header.LParam = Input.ConsumeBool() ? qint64(window) : Input.ConsumeIntegral<qint64>();
  header.Msg = Input.ConsumeIntegral<quint32>();
  QByteArray name;
  switch (Input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      name = (Channel + QStringLiteral(".QzReadMessage")).toUtf8();
      break;
    case 1:
      name = (Channel + QStringLiteral(".QzWriteMessage")).toUtf8();
      break;
    case 2:
      break;
    default:
      name = QByteArray::fromStdString(Input.ConsumeRandomLengthString(1100));
      break;
  }
  header.NameLength = Input.ConsumeBool() ? quint32(name.size()) : Input.ConsumeIntegral<quint32>();
  return QByteArray(reinterpret_cast<const char*>(&header), sizeof(header)) + name;
}

void SendAndDeliver(const QByteArray& Datagram)
{
  sendto(SendFd, Datagram.constData(), Datagram.size(), 0, reinterpret_cast<const sockaddr*>(&Endpoint),
         sizeof(Endpoint));
  // The socket notifier reads it, then the posted event reaches the window.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  StartFuzzRun();
  Server = new TIPCServerQZ(Channel);
  // Every text read is encoded again, as a helper program would pass it on.
  Server->SetOnReadEvent([](TIPCCustomQZ*, const QString& Text) { TextBytes += Text.toUtf8().size(); });
  Server->SetOnCloseOwnerApp([](TIPCCustomQZ*) {});
  SendFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const QByteArray path = QFile::encodeName(RuntimeFolder()) + '/' + QByteArray::number(getpid()) + ".bus";
  Endpoint.sun_family = AF_UNIX;
  if (Server->Handle() == 0 || Server->FileRead() == nullptr || SendFd < 0 ||
      path.size() >= qsizetype(sizeof(Endpoint.sun_path))) {
    qFatal("The fuzz channel or its endpoint can not be made");
  }
  std::memcpy(Endpoint.sun_path, path.constData(), size_t(path.size()));
  std::atexit(EndRun);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  FuzzedDataProvider input(Data, Size);
  // What a broken peer left at the start of the incoming ring.
  constexpr size_t Scribbled = TChannelRing::HeaderSize + 2 * TChannelRing::SlotSize;
  const std::string buffer = input.ConsumeBytesAsString(Scribbled);
  std::memset(Server->FileRead(), 0, Scribbled);
  std::memcpy(Server->FileRead(), buffer.data(), buffer.size());
  for (int count = 0; count < 16 && input.remaining_bytes() > 0; ++count) {
    if (input.ConsumeBool()) {
      SendAndDeliver(QByteArray::fromStdString(input.ConsumeRandomLengthString(1200)));
    } else {
      SendAndDeliver(WellFormedDatagram(input));
    }
  }
  return 0;
}
