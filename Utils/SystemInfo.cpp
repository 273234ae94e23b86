#include "Utils/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/serial.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int ComPortCount = 30;
constexpr int LptPortCount = 10;

QString WithSlash(const QString& Folder)
{
  return Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

// The legacy 8250 driver lists ports that have no hardware; ask the port.
bool IsRealSerialPort(const QString& Device)
{
  const int fd = open(QFile::encodeName(Device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  serial_struct info{};
  const bool real = ioctl(fd, TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN;
  close(fd);
  return real;
}

bool IsLoopback(const in_addr& Address)
{
  return (ntohl(Address.s_addr) >> 24) == 127;
}

QString AddressText(const in_addr& Address)
{
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &Address, text, sizeof(text));
  return QString::fromLatin1(text);
}

// The host name's own addresses first (as the system resolves it), then the
// interfaces: Debian maps the host name to a loopback address.
QString FirstAddressOfHostName()
{
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(GetLocalHostName().toLocal8Bit().constData(), nullptr, &hints, &found) != 0) {
    return {};
  }
  QString address;
  for (addrinfo* it = found; it != nullptr && address.isEmpty(); it = it->ai_next) {
    const in_addr ip = reinterpret_cast<const sockaddr_in*>(it->ai_addr)->sin_addr;
    address = IsLoopback(ip) ? QString() : AddressText(ip);
  }
  freeaddrinfo(found);
  return address;
}

QString FirstInterfaceAddress()
{
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    return {};
  }
  QString address;
  for (ifaddrs* it = list; it != nullptr && address.isEmpty(); it = it->ifa_next) {
    if (it->ifa_addr != nullptr && it->ifa_addr->sa_family == AF_INET) {
      const in_addr ip = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr;
      address = IsLoopback(ip) ? QString() : AddressText(ip);
    }
  }
  freeifaddrs(list);
  return address;
}

}  // namespace

void GetComPortList(QStringList& Strings, bool Present)
{
  Strings.clear();
  if (!Present) {
    for (int i = 0; i < ComPortCount; ++i) {
      Strings.append(QStringLiteral("/dev/ttyS%1").arg(i));
    }
    return;
  }
  // A tty with a device behind it is a serial port (USB adapters, ACM, UARTs).
  QDir ttys(QStringLiteral("/sys/class/tty"));
  for (const QString& name : ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
    const QString driver = QFileInfo(ttys.filePath(name + QStringLiteral("/device/driver"))).symLinkTarget();
    if (driver.isEmpty()) {
      continue;
    }
    const QString device = QStringLiteral("/dev/") + name;
    if (!driver.endsWith(QStringLiteral("serial8250")) || IsRealSerialPort(device)) {
      Strings.append(device);
    }
  }
}

void GetLptPortList(QStringList& Strings)
{
  for (int i = 0; i < LptPortCount; ++i) {
    const QString device = QStringLiteral("/dev/parport%1").arg(i);
    const int fd = open(QFile::encodeName(device).constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      Strings.append(device);
    }
  }
}

QString GetTempDir()
{
  return WithSlash(QDir::tempPath());
}

QString GetLocalAppDataDir()
{
  return WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString GetProgramFilesDir()
{
  QDir folder(QCoreApplication::applicationDirPath());
  folder.cdUp();
  return WithSlash(folder.absolutePath());
}

QString ExpandEnvPlaceholders(const QString& Text)
{
  static const char* const Names[] = {"ALLUSERSPROFILE",
                                      "APPDATA",
                                      "COMMONPROGRAMFILES",
                                      "PROGRAMFILES",
                                      "SYSTEMDRIVE",
                                      "SYSTEMROOT",
                                      "TEMP",
                                      "TMP",
                                      "USERNAME",
                                      "USERPROFILE",
                                      "WINDIR"};
  QString result = Text;
  for (const char* name : Names) {
    result.replace(QStringLiteral("%") + QLatin1String(name) + QStringLiteral("%"), qEnvironmentVariable(name),
                   Qt::CaseSensitive);
  }
  return result;
}

bool IsRunUnderDebugger()
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) {
    return false;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("TracerPid:")) {
      return line.mid(10).trimmed().toLongLong() != 0;
    }
  }
  return false;
}

QDateTime GetExeLinkTime(const QString& FileName)
{
  return QFileInfo(FileName).lastModified().toUTC();
}

QDateTime GetOwnLinkTime()
{
  return GetExeLinkTime(QCoreApplication::applicationFilePath());
}

bool IsValidIPv4(const QString& Text)
{
  if (Text.size() >= 16) {
    return false;
  }
  const QStringList parts = Text.split(u'.');
  if (parts.size() != 4) {
    return false;
  }
  for (const QString& part : parts) {
    bool ok = false;
    const int value = part.toInt(&ok);
    const bool digits = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar C) { return C.isDigit(); });
    if (!ok || !digits || value > 255) {
      return false;
    }
  }
  return true;
}

QString GetLocalHostName()
{
  char name[256] = {};
  gethostname(name, sizeof(name) - 1);
  return QString::fromLocal8Bit(name);
}

QString GetLocalIPAddress()
{
  QString address = FirstAddressOfHostName();
  if (address.isEmpty()) {
    address = FirstInterfaceAddress();
  }
  return address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
}

bool HasLocalIPAddress()
{
  return GetLocalIPAddress() != QStringLiteral("127.0.0.1");
}

quint64 AbsDiffUInt64(quint64 A, quint64 B)
{
  return A > B ? A - B : B - A;
}

bool RectsOverlap(const QRect& A, const QRect& B)
{
  // Edges as the system keeps them: right and bottom one past the last pixel.
  const int aRight = A.x() + A.width();
  const int aBottom = A.y() + A.height();
  const int bRight = B.x() + B.width();
  const int bBottom = B.y() + B.height();
  return !(bRight < A.x() || B.x() > aRight || bBottom < A.y() || B.y() > aBottom);
}
