#include "Utils/MessageBox.h"

#include "platform/MainThreadCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace {

constexpr int QuitMessageCode = 18;

int ShowOnThisThread(const QString& Text, const QString& Caption, unsigned Flags)
{
  return CurrentMessageSink()->Show(MessageBoxText(Text), Caption, Flags);
}

}  // namespace

QString MessageBoxText(const QString& Text)
{
  // The program's name, not its path: the folder it runs from says nothing
  // to the operator and makes every box wide.
  QString program = QCoreApplication::applicationName();
  if (program.isEmpty()) {
    program = QStringLiteral("Zelqo");
  }
  return program + QStringLiteral(":\r\n\r\n") + Text;
}

int MSG(const QString& Text, const QString& Caption, unsigned Flags, bool Wait)
{
  if (IsMainThread()) {
    return ShowOnThisThread(Text, Caption, Flags);
  }
  QCoreApplication* app = QCoreApplication::instance();
  auto show = [Text, Caption, Flags] { return ShowOnThisThread(Text, Caption, Flags); };
  if (!Wait) {
    // The main thread shows the box later; the worker goes on at once.
    QMetaObject::invokeMethod(
        app, [show] { show(); }, Qt::QueuedConnection);
    return idNone;
  }
  int result = idNone;
  RunOnMainThreadAndWait([&result, &show] { result = show(); });
  return result;
}

QString ExceptionInfoText(const QObject* Sender, const QString& Message)
{
  if (Sender == nullptr) {
    return QStringLiteral("Class Type: nil\r\n\r\n") + Message;
  }
  const QString className = QString::fromLatin1(Sender->metaObject()->className());
  return QStringLiteral("Class Type: ") + className + QStringLiteral("\r\nClass Name: ") + Sender->objectName() +
         QStringLiteral("\r\nSender.ClassName:") + className + QStringLiteral("\r\n\r\n") + Message;
}

void ShowExceptionInfo(const QObject* Sender, const std::exception& E)
{
  MSG(ExceptionInfoText(Sender, QString::fromUtf8(E.what())), QStringLiteral("Exception error!"), mbIconError, true);
}

void ShowExceptionInfo(const char* SenderTypeName, const std::exception& E)
{
  const QString text = QStringLiteral("Class Type: ") + QString::fromLatin1(SenderTypeName) +
                       QStringLiteral("\r\n\r\n") + QString::fromUtf8(E.what());
  MSG(text, QStringLiteral("Exception error!"), mbIconError, true);
}

int PumpMessages()
{
  if (QCoreApplication::closingDown()) {
    return QuitMessageCode;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return QCoreApplication::closingDown() ? QuitMessageCode : 0;
}
