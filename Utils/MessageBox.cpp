#include "Utils/MessageBox.h"

#include "platform/MainThreadCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <set>

namespace {

constexpr int QuitMessageCode = 18;

thread_local int NoPersonWaitDepth = 0;

int ShowOnThisThread(const QString& Text, const QString& Caption, unsigned Flags)
{
  return CurrentMessageSink()->Show(MessageBoxText(Text), Caption, Flags);
}

// The boxes queued for the main loop and not shown yet. A burst of writes
// that each raise the same warning (a decoder program's QSOs with one odd
// frequency) queues it once, not once per QSO.
class TQueuedBoxes {
public:
  // False when the same box already waits to be shown.
  bool Add(const QString& Key)
  {
    const std::lock_guard lock(FMutex);
    return FKeys.insert(Key).second;
  }
  void Remove(const QString& Key)
  {
    const std::lock_guard lock(FMutex);
    FKeys.erase(Key);
  }

private:
  std::mutex FMutex;
  std::set<QString> FKeys;
};

TQueuedBoxes& QueuedBoxes()
{
  static TQueuedBoxes boxes;
  return boxes;
}

void QueueBox(const QString& Text, const QString& Caption, unsigned Flags)
{
  const QString key = Caption + u'\n' + QString::number(Flags) + u'\n' + Text;
  if (!QueuedBoxes().Add(key)) {
    return;
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [Text, Caption, Flags, key] {
        // Taken off first: the same warning raised while this box is open
        // shows again afterwards.
        QueuedBoxes().Remove(key);
        ShowOnThisThread(Text, Caption, Flags);
      },
      Qt::QueuedConnection);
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

TNoPersonWaitScope::TNoPersonWaitScope()
{
  ++NoPersonWaitDepth;
}

TNoPersonWaitScope::~TNoPersonWaitScope()
{
  --NoPersonWaitDepth;
}

bool NobodyMayWaitHere()
{
  return NoPersonWaitDepth > 0;
}

int MSG(const QString& Text, const QString& Caption, unsigned Flags, bool Wait)
{
  QCoreApplication* app = QCoreApplication::instance();
  // Without an event loop (a console run) the box is only printed.
  if (IsMainThread() && (!NobodyMayWaitHere() || app == nullptr)) {
    return ShowOnThisThread(Text, Caption, Flags);
  }
  if (!Wait || NobodyMayWaitHere()) {
    // The main thread shows the box later, from its event loop; the caller
    // goes on at once.
    QueueBox(Text, Caption, Flags);
    return idNone;
  }
  int result = idNone;
  RunOnMainThreadAndWait([&] { result = ShowOnThisThread(Text, Caption, Flags); });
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
