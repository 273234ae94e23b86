#include "tests/support/PtyPair.h"

#include "tests/support/RigctldPeer.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr int StartMs = 10000;

QString PtyAddress(const QString& Link)
{
  return QStringLiteral("pty,raw,echo=0,link=") + Link;
}

}  // namespace

TPtyPair::TPtyPair()
{
  if (!FFolder.isValid() || !FSocat.Start(QStandardPaths::findExecutable(QStringLiteral("socat")), {PtyAddress(EndA()), PtyAddress(EndB())}, false)) {
    return;
  }
  FReady = WaitForCondition(StartMs, [this] { return QFileInfo::exists(EndA()) && QFileInfo::exists(EndB()); });
}
