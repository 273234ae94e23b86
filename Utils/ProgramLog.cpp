#include "Utils/ProgramLog.h"

#include "Utils/ProgramSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <mutex>

namespace {

// One writer at a time, so lines of different threads never interleave.
std::mutex LogLock;

QString ProgramName()
{
  const QString name = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationName() : QString();
  return name.isEmpty() ? QStringLiteral("Zelqo") : name;
}

// One line's text: the time, a blank, the line with its line breaks made
// blanks, so every entry stays one line of the file.
QByteArray LogLine(const QString& Line)
{
  QString text = Line;
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
  const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
  return (time + u' ' + text + u'\n').toUtf8();
}

bool AppendTo(const QString& FileName, const QByteArray& Bytes)
{
  QDir().mkpath(QFileInfo(FileName).path());
  QFile file(FileName);
  return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(Bytes) == Bytes.size();
}

}  // namespace

QString ProgramLogFile()
{
  const QString folder = DataFolder();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("Debug/") + ProgramName() + QStringLiteral(".log");
}

void WriteProgramLog(const QString& Line)
{
  const QByteArray bytes = LogLine(Line);
  const QString file = ProgramLogFile();
  std::lock_guard lock(LogLock);
  // A log that cannot be written must not hide the cause: it goes to stderr.
  if (file.isEmpty() || !AppendTo(file, bytes)) {
    std::fputs(bytes.constData(), stderr);
  }
}

QString TextWithCause(const QString& Text, const std::exception& E)
{
  const QString cause = QString::fromUtf8(E.what());
  WriteProgramLog(Text + QStringLiteral(": ") + cause);
  return Text + QStringLiteral("\r\n") + cause;
}
