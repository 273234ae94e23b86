#include "platform/MessageBus.h"

#include "platform/RuntimeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr quint32 DatagramMagic = 0x5A514D42;
constexpr unsigned FirstRegisteredMessage = 0xC000;
constexpr unsigned RegisteredMessageCount = 0x4000;
constexpr int MaxNameLength = 1024;
constexpr int FullQueueRetries = 50;  // 1 ms apart

// The fixed part of a datagram; the message's name (UTF-8) follows, so the
// receiver maps it to its own id even if ids were to differ between processes.
struct TDatagramHeader {
  quint32 Magic;
  quint32 Window;  // 0: every window of the process
  qint64 WParam;
  qint64 LParam;
  quint32 Msg;
  quint32 NameLength;
};

enum TSendResult { srSent, srGone, srFull };

// Registered messages of this process, both ways. Only this process's own
// calls add names: a name that arrives on the bus is never registered, so
// other processes can't fill the table.
std::mutex NamesLock;
std::map<QString, unsigned> IdsByName;
std::map<unsigned, QString> NamesById;

QString NameOfMessage(unsigned Msg)
{
  std::lock_guard lock(NamesLock);
  auto it = NamesById.find(Msg);
  return it == NamesById.end() ? QString() : it->second;
}

// The id this process registered for Name, 0 when it registered none.
unsigned IdOfName(const QString& Name)
{
  std::lock_guard lock(NamesLock);
  auto it = IdsByName.find(Name);
  return it == IdsByName.end() ? 0 : it->second;
}

quint32 Fnv1a(const QByteArray& Bytes)
{
  quint32 hash = 2166136261u;
  for (char c : Bytes) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash;
}

// The runtime folder, made and checked once for each value of the variable
// that places it: every message is sent through it, and a folder found to be
// ours (mode 0700) stays ours.
QByteArray BusFolder()
{
  static std::mutex lock;
  static QByteArray placedBy;
  static QByteArray folder;
  const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
  const std::lock_guard guard(lock);
  if (folder.isEmpty() || xdg != placedBy) {
    folder = RuntimeFolder().toLocal8Bit();
    placedBy = xdg;
  }
  return folder;
}

QByteArray SocketPath(pid_t Pid)
{
  const QByteArray folder = BusFolder();
  return folder.isEmpty() ? QByteArray() : folder + '/' + QByteArray::number(Pid) + ".bus";
}

bool FillAddress(const QByteArray& Path, sockaddr_un* Address)
{
  std::memset(Address, 0, sizeof(*Address));
  Address->sun_family = AF_UNIX;
  if (Path.isEmpty() || Path.size() >= static_cast<int>(sizeof(Address->sun_path))) {
    return false;
  }
  std::memcpy(Address->sun_path, Path.constData(), Path.size());
  return true;
}

// Each thread sends through an unbound socket of its own, closed when the
// thread ends, so no descriptor is shared between threads.
int SendSocket()
{
  struct TSendSocket {
    int Fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ~TSendSocket()
    {
      if (Fd >= 0) {
        close(Fd);
      }
    }
  };
  thread_local TSendSocket sendSocket;
  return sendSocket.Fd;
}

QByteArray Datagram(quint32 Window, unsigned Msg, qint64 WParam, qint64 LParam)
{
  const QByteArray name = NameOfMessage(Msg).toUtf8();
  TDatagramHeader header{DatagramMagic, Window, WParam, LParam, Msg, static_cast<quint32>(name.size())};
  return QByteArray(reinterpret_cast<const char*>(&header), sizeof(header)) + name;
}

// Fd, when not -1, travels with the datagram as SCM_RIGHTS.
TSendResult SendTo(pid_t Pid, const QByteArray& Data, int Retries, int Fd = -1)
{
  sockaddr_un address;
  if (!FillAddress(SocketPath(Pid), &address)) {
    return srGone;
  }
  iovec io{const_cast<char*>(Data.constData()), static_cast<size_t>(Data.size())};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_name = &address;
  message.msg_namelen = sizeof(address);
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  if (Fd >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    cmsghdr* cmsg = CMSG_FIRSTHDR(&message);
    cmsg->cmsg_level = SOL_SOCKET;
    cmsg->cmsg_type = SCM_RIGHTS;
    cmsg->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(cmsg), &Fd, sizeof(int));
  }
  for (int attempt = 0;; ++attempt) {
    const ssize_t sent = sendmsg(SendSocket(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent == Data.size()) {
      return srSent;
    }
    if (errno != EAGAIN && errno != EINTR) {
      return srGone;
    }
    if (attempt >= Retries) {
      return srFull;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Removes the sockets of processes that died without closing theirs.
void RemoveStaleEndpoints(const QString& Folder)
{
  for (const QString& file : QDir(Folder).entryList({QStringLiteral("*.bus")}, QDir::System | QDir::Files)) {
    bool ok = false;
    const pid_t pid = file.chopped(4).toInt(&ok);
    if (ok && kill(pid, 0) != 0 && errno == ESRCH) {
      unlink(QFile::encodeName(Folder + u'/' + file).constData());
    }
  }
}

// This process's receiving socket and its windows. Main thread only.
class TEndpoint {
public:
  bool Bind(QString* Error);
  ~TEndpoint();
  quint32 AddWindow(QObject* Receiver);
  bool RemoveWindow(quint32 Window);  // true when no window is left
  bool Readable() const;

private:
  void ReadDatagrams();
  // Fd: a descriptor that came with the datagram, else -1; closed unless a
  // handler takes it.
  void Deliver(const TDatagramHeader& Header, const QByteArray& Name, int Fd);

  int FFd = -1;
  QByteArray FPath;
  std::unique_ptr<QSocketNotifier> FNotifier;
  std::map<quint32, QPointer<QObject>> FWindows;
  quint32 FNextWindow = 1;
};

// Made by the first window and freed with the last; a program that never
// frees its windows leaves the socket to the next program's clean-up rather
// than tearing down a socket notifier after the application object is gone.
TEndpoint* Endpoint = nullptr;
MessageBus::TDescriptorHandler DescriptorHandler;

// The credentials and the one descriptor of a received datagram. A datagram
// with more descriptors than one is refused and all of them closed.
struct TAncillary {
  bool HasCredentials = false;
  ucred Credentials{};
  int Fd = -1;
  bool Refused = false;
};

TAncillary ReadAncillary(msghdr& Message)
{
  TAncillary result;
  result.Refused = (Message.msg_flags & MSG_CTRUNC) != 0;
  for (cmsghdr* cmsg = CMSG_FIRSTHDR(&Message); cmsg != nullptr; cmsg = CMSG_NXTHDR(&Message, cmsg)) {
    if (cmsg->cmsg_level != SOL_SOCKET) {
      continue;
    }
    if (cmsg->cmsg_type == SCM_CREDENTIALS) {
      std::memcpy(&result.Credentials, CMSG_DATA(cmsg), sizeof(ucred));
      result.HasCredentials = true;
    } else if (cmsg->cmsg_type == SCM_RIGHTS) {
      const size_t count = (cmsg->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (size_t i = 0; i < count; ++i) {
        int fd = -1;
        std::memcpy(&fd, CMSG_DATA(cmsg) + i * sizeof(int), sizeof(int));
        if (result.Fd < 0 && count == 1) {
          result.Fd = fd;
        } else {
          close(fd);
          result.Refused = true;
        }
      }
    }
  }
  return result;
}

bool TEndpoint::Bind(QString* Error)
{
  FPath = SocketPath(getpid());
  sockaddr_un address;
  if (!FillAddress(FPath, &address)) {
    *Error = QStringLiteral("No usable runtime folder for window messages");
    return false;
  }
  FFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  unlink(FPath.constData());  // left by an earlier process with our id
  RemoveStaleEndpoints(RuntimeFolder());
  if (FFd < 0 || setsockopt(FFd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0 ||
      bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    *Error = QStringLiteral("Window messages: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  chmod(FPath.constData(), 0600);
  FNotifier = std::make_unique<QSocketNotifier>(FFd, QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { ReadDatagrams(); });
  return true;
}

TEndpoint::~TEndpoint()
{
  FNotifier.reset();
  if (FFd >= 0) {
    close(FFd);
    unlink(FPath.constData());
  }
}

quint32 TEndpoint::AddWindow(QObject* Receiver)
{
  const quint32 window = FNextWindow++;
  FWindows[window] = Receiver;
  return window;
}

bool TEndpoint::RemoveWindow(quint32 Window)
{
  FWindows.erase(Window);
  return FWindows.empty();
}

bool TEndpoint::Readable() const
{
  pollfd item{FFd, POLLIN, 0};
  return poll(&item, 1, 0) > 0;
}

void TEndpoint::ReadDatagrams()
{
  for (;;) {
    char data[sizeof(TDatagramHeader) + MaxNameLength];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(sizeof(int))];
    iovec io{data, sizeof(data)};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const ssize_t size = recvmsg(FFd, &message, MSG_DONTWAIT);
    if (size < 0) {
      return;
    }
    // The kernel fills in the sender's credentials: only our own user may
    // drive this program.
    const TAncillary ancillary = ReadAncillary(message);
    TDatagramHeader header;
    bool accepted = ancillary.HasCredentials && !ancillary.Refused && ancillary.Credentials.uid == geteuid() &&
                    size >= static_cast<ssize_t>(sizeof(header));
    if (accepted) {
      std::memcpy(&header, data, sizeof(header));
      accepted = header.Magic == DatagramMagic && header.NameLength <= size - sizeof(header);
    }
    if (accepted) {
      Deliver(header, QByteArray(data + sizeof(header), header.NameLength), ancillary.Fd);
    } else if (ancillary.Fd >= 0) {
      close(ancillary.Fd);
    }
  }
}

void TEndpoint::Deliver(const TDatagramHeader& Header, const QByteArray& Name, int Fd)
{
  // A named message that this process never registered has no window here
  // that waits for it.
  unsigned msg = Header.Msg;
  if (!Name.isEmpty()) {
    msg = IdOfName(QString::fromUtf8(Name));
  }
  if (Fd >= 0) {
    if (msg != 0 && DescriptorHandler) {
      DescriptorHandler(msg, Header.WParam, Header.LParam, Fd);
    } else {
      close(Fd);
    }
    return;
  }
  if (msg == 0) {
    return;
  }
  for (const auto& [window, receiver] : FWindows) {
    if (receiver && (Header.Window == 0 || Header.Window == window)) {
      QCoreApplication::postEvent(receiver, new TBusMessageEvent(msg, Header.WParam, Header.LParam));
    }
  }
}

}  // namespace

TBusMessageEvent::TBusMessageEvent(unsigned AMsg, qint64 AWParam, qint64 ALParam)
    : QEvent(EventType()), Msg(AMsg), WParam(AWParam), LParam(ALParam)
{
}

QEvent::Type TBusMessageEvent::EventType()
{
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

unsigned MessageBus::RegisterWindowMessage(const QString& Name)
{
  std::lock_guard lock(NamesLock);
  auto it = IdsByName.find(Name);
  if (it != IdsByName.end()) {
    return it->second;
  }
  if (NamesById.size() >= RegisteredMessageCount) {
    return 0;
  }
  unsigned offset = Fnv1a(Name.toUtf8()) % RegisteredMessageCount;
  // Another name with the same hash: take the next free id; one is free.
  while (NamesById.count(FirstRegisteredMessage + offset) != 0) {
    offset = (offset + 1) % RegisteredMessageCount;
  }
  const unsigned id = FirstRegisteredMessage + offset;
  IdsByName[Name] = id;
  NamesById[id] = Name;
  return id;
}

TWindowHandle MessageBus::AllocateHandle(QObject* Receiver, QString* Error)
{
  if (!Endpoint) {
    auto endpoint = std::make_unique<TEndpoint>();
    QString error;
    if (!endpoint->Bind(&error)) {
      if (Error != nullptr) {
        *Error = error;
      }
      return 0;
    }
    Endpoint = endpoint.release();
  }
  return (static_cast<TWindowHandle>(getpid()) << 32) | Endpoint->AddWindow(Receiver);
}

void MessageBus::DeallocateHandle(TWindowHandle Handle)
{
  if (Endpoint != nullptr && static_cast<pid_t>(Handle >> 32) == getpid() &&
      Endpoint->RemoveWindow(Handle & 0xFFFFFFFFu)) {
    delete Endpoint;
    Endpoint = nullptr;
  }
}

bool MessageBus::PollForMessage(std::chrono::microseconds Window)
{
  if (Endpoint == nullptr) {
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + Window;
  do {
    if (Endpoint->Readable()) {
      return true;
    }
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

bool MessageBus::PostMessage(TWindowHandle Handle, unsigned Msg, qint64 WParam, qint64 LParam)
{
  const quint32 window = Handle & 0xFFFFFFFFu;
  if (window == 0) {
    return false;
  }
  return SendTo(static_cast<pid_t>(Handle >> 32), Datagram(window, Msg, WParam, LParam), FullQueueRetries) == srSent;
}

bool MessageBus::PostDescriptor(TWindowHandle Handle, unsigned Msg, qint64 WParam, qint64 LParam, int Fd)
{
  const quint32 window = Handle & 0xFFFFFFFFu;
  if (window == 0 || Fd < 0) {
    return false;
  }
  return SendTo(static_cast<pid_t>(Handle >> 32), Datagram(window, Msg, WParam, LParam), FullQueueRetries, Fd) ==
         srSent;
}

void MessageBus::SetDescriptorHandler(TDescriptorHandler Handler)
{
  DescriptorHandler = std::move(Handler);
}

int MessageBus::BroadcastMessage(unsigned Msg, qint64 WParam, qint64 LParam, bool IncludeOwnProcess)
{
  const QString folder = RuntimeFolder();
  if (folder.isEmpty()) {
    return 0;
  }
  const QByteArray data = Datagram(0, Msg, WParam, LParam);
  int reached = 0;
  for (const QString& file : QDir(folder).entryList({QStringLiteral("*.bus")}, QDir::System | QDir::Files)) {
    bool ok = false;
    const pid_t pid = file.chopped(4).toInt(&ok);
    if (!ok || (!IncludeOwnProcess && pid == getpid())) {
      continue;
    }
    reached += SendTo(pid, data, 0) == srSent ? 1 : 0;
  }
  RemoveStaleEndpoints(folder);
  return reached;
}
