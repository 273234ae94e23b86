#include "Utils/CommandLine.h"

#include "Utils/MessageBox.h"
#include "platform/MessageBus.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// The single-instance guard, held for the program's whole run.
std::unique_ptr<TNamedMutex> InstanceMutex;

bool IsBlank(QChar C)
{
  return C.unicode() >= 1 && C.unicode() <= 32;
}

void AskFirstInstanceToShow()
{
  MessageBus::BroadcastMessage(MessageBus::RegisterWindowMessage(QStringLiteral("MyMessageToFlash")), 0, 0, false);
}

}  // namespace

int ParseNextParam(const QString& Text, int Cursor, QString& Param)
{
  Param.clear();
  const int size = Text.size();
  // Blanks, and pairs of quotes that enclose nothing.
  while (Cursor < size) {
    if (IsBlank(Text.at(Cursor))) {
      ++Cursor;
    } else if (Text.at(Cursor) == u'"' && Cursor + 1 < size && Text.at(Cursor + 1) == u'"') {
      Cursor += 2;
    } else {
      break;
    }
  }
  while (Cursor < size && Text.at(Cursor).unicode() > 32) {
    if (Text.at(Cursor) != u'"') {
      Param += Text.at(Cursor++);
      continue;
    }
    const int closing = Text.indexOf(u'"', Cursor + 1);
    const int end = closing < 0 ? size : closing;
    Param += Text.mid(Cursor + 1, end - Cursor - 1);
    Cursor = closing < 0 ? size : closing + 1;
  }
  return Cursor;
}

QString GetCmdLineParamOf(const QStringList& Arguments, const QString& Name)
{
  for (int i = 1; i < Arguments.size(); ++i) {
    const QString& param = Arguments.at(i);
    const QString rest = param.mid(1);
    if ((param.startsWith(u'/') || param.startsWith(u'-')) &&
        rest.startsWith(Name + QStringLiteral("="), Qt::CaseInsensitive)) {
      return rest.mid(Name.size() + 1);
    }
  }
  return {};
}

QString GetCmdLineParam(const QString& Name)
{
  return GetCmdLineParamOf(QCoreApplication::arguments(), Name);
}

QString GlobalMutexName(const QString& Name)
{
  QString safe = Name;
  safe.replace(u':', u'_').replace(u'\\', u'_').replace(u'/', u'_');
  return QStringLiteral("Global\\") + safe;
}

std::unique_ptr<TNamedMutex> CreateGlobalMutex(const QString& Name, bool InitialOwner, bool* Existed)
{
  QString error;
  std::unique_ptr<TNamedMutex> mutex = TNamedMutex::Create(GlobalMutexName(Name), InitialOwner, &error);
  if (!mutex) {
    throw EGlobalMutexError(("Error CreateMutex: " + error).toStdString());
  }
  if (Existed != nullptr) {
    *Existed = mutex->Existed();
  }
  return mutex;
}

bool CheckAlreadyRunning(int Mode, bool Terminate)
{
  bool existed = false;
  InstanceMutex = CreateGlobalMutex(QCoreApplication::applicationFilePath(), false, &existed);
  if (!existed) {
    return false;
  }
  if (Mode == 1) {
    MSG(QStringLiteral("Application allready running!"), QStringLiteral("Error"), mbIconError, true);
  } else if (Mode == 0) {
    AskFirstInstanceToShow();
  }
  if (Terminate) {
    ReleaseInstanceMutex();
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  }
  return true;
}

void ReleaseInstanceMutex()
{
  InstanceMutex.reset();
}
