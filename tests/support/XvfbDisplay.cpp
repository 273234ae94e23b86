#include "tests/support/XvfbDisplay.h"

#include <QFileInfo>

namespace {

const QString XvfbProgram = QStringLiteral("/usr/bin/Xvfb");
constexpr int StartMs = 30000;

}  // namespace

bool TXvfbDisplay::Installed()
{
  return QFileInfo(XvfbProgram).isExecutable() && QFileInfo(QStringLiteral("/usr/bin/xdotool")).isExecutable();
}

TXvfbDisplay::TXvfbDisplay()
{
  if (!Installed()) {
    return;
  }
  // -displayfd: the server takes the first free display and writes its
  // number, so parallel tests never race for one.
  FServer = std::make_unique<TPeerProcess>(
      XvfbProgram, QStringList{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
  const QString number = FServer->WaitForLine(QString(), StartMs).trimmed();
  if (!number.isEmpty()) {
    FDisplay = ":" + number.toLatin1();
  }
}

bool TXvfbDisplay::RunXdotool(const QStringList& Arguments)
{
  TPeerProcess xdotool(QStringLiteral("/usr/bin/xdotool"), Arguments,
                       {QStringLiteral("DISPLAY=") + QString::fromLatin1(FDisplay)});
  return xdotool.WaitForExit(StartMs) && xdotool.ExitCode() == 0;
}
