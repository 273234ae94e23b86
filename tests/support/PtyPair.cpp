#include "tests/support/PtyPair.h"

#include "tests/support/RigctldPeer.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr int StartMs = 10000;

QString PtyAddress(const QString& Link)
{
  return QStringLiteral("pty,raw,echo=0,link=") + Link;
}

}  // namespace

TPtyPair::TPtyPair()
{
  if (!FFolder.isValid() || !FSocat.Start(QStandardPaths::findExecutable(QStringLiteral("socat")),
                                          {PtyAddress(EndA()), PtyAddress(EndB())}, false)) {
    return;
  }
  FReady = WaitForCondition(StartMs, [this] { return QFileInfo::exists(EndA()) && QFileInfo::exists(EndB()); });
}

QByteArray ReadLineFrom(int Fd, int TimeoutMs)
{
  QByteArray bytes;
  pollfd ready{Fd, POLLIN, 0};
  while (!bytes.endsWith('\n') && poll(&ready, 1, TimeoutMs) == 1) {
    char c = 0;
    if (read(Fd, &c, 1) != 1) {
      break;
    }
    bytes += c;
  }
  return bytes;
}
