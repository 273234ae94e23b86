#include "ui/WebPage.h"

#include "Utils/MessageBox.h"

#include <QCoreApplication>
#include <QProcess>

// The desktop's opener starts the web browser; when there is none (no
// xdg-open, or it finds no browser) the operator reads so in a message
// instead of the opener's complaint on the terminal.
void OpenWebPageOrTell(const QString& Address)
{
  auto* opener = new QProcess(QCoreApplication::instance());
  const auto tell = [Address] {
    MSG(QStringLiteral("Can not open the web page:\r\n") + Address +
            QStringLiteral("\r\nNo web browser is set up on this computer (xdg-open found none)."),
        QStringLiteral("Error!"), mbOK | mbIconError);
  };
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, tell](QProcess::ProcessError Error) {
    if (Error == QProcess::FailedToStart) {
      tell();
      opener->deleteLater();
    }
  });
  QObject::connect(opener, &QProcess::finished, opener, [opener, tell](int Code, QProcess::ExitStatus Status) {
    if (Status != QProcess::NormalExit || Code != 0) {
      tell();
    }
    opener->deleteLater();
  });
  opener->start(QStringLiteral("xdg-open"), {Address});
}
