/*
 * Runs console programs while the message loop stays alive, and writes .desktop shortcuts. Process
 * output gathers in a pending buffer, from which HandOut cuts pieces, decodes them and passes them
 * to the callback, holding back a character split between two reads. Both public shortcut
 * functions go through CreateShortcut, which saves the text built by DesktopEntryText.
 */
#include "Utils/ShellHelpers.h"

#include "Utils/MessageBox.h"
#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr int cWaitStep = 100;
constexpr int cPieceSize = 2400;

// Bytes at the end of Bytes that start a UTF-8 sequence not yet complete.
int IncompleteTail(const QByteArray& Bytes)
{
  const int size = static_cast<int>(Bytes.size());
  // A sequence has at most 4 bytes, so an unfinished one starts within the last 3. For a tail of
  // E2 82, 82 is a continuation byte, then E2 at back = 2 announces 3 bytes: 3 > 2, so 2 bytes are
  // held back.
  for (int back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<quint8>(Bytes[size - back]);
    if ((byte & 0xC0) == 0x80) {
      continue;  // a continuation byte: look further back
    }
    const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// Hands Pending on in pieces; an unfinished character waits unless Final.
void HandOut(QByteArray& Pending, bool Final, const std::function<void(const QString&)>& Output)
{
  // Final keeps nothing back, so a character cut off by the program's end is still handed on.
  const int keep = Final ? 0 : IncompleteTail(Pending);
  QByteArray ready = Pending.left(Pending.size() - keep);
  Pending = Pending.right(keep);
  while (!ready.isEmpty()) {
    QByteArray piece = CutText8(ready, cPieceSize);
    // When no cut is found, a raw slice is taken, so ready shrinks on each pass and the loop ends.
    if (piece.isEmpty()) {
      piece = ready.left(cPieceSize);
    }
    ready.remove(0, piece.size());
    Output(DecodeText8(piece));
  }
}

// Quotes an argument of an Exec line of a desktop entry.
QString QuoteExecArgument(const QString& Argument)
{
  QString quoted = Argument;
  // The backslash must come first; later it would double the backslashes added for the other
  // characters.
  for (const QChar special : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')}) {
    quoted.replace(special, QStringLiteral("\\") + special);
  }
  // A percent sign starts a field code in Exec lines, so 100% is written as 100%%.
  quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

bool RunConsoleCapture(const QString& ExeName, const QStringList& Arguments,
                       const std::function<void(const QString& Text)>& Output)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(ExeName, Arguments, QIODevice::ReadOnly);
  if (!process.waitForStarted()) {
    MSG(QStringLiteral("Unable to run ") + ExeName, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  QByteArray pending;
  bool running = true;
  while (running) {
    running = !process.waitForFinished(cWaitStep);
    pending += process.readAll();
    HandOut(pending, !running, Output);
    PumpMessages();
  }
  pending += process.readAll();
  HandOut(pending, true, Output);
  return true;
}

QString DesktopEntryText(const QString& Name, const QString& Target, const QStringList& Arguments,
                         const QString& Description)
{
  QStringList exec{QuoteExecArgument(Target)};
  for (const QString& argument : Arguments) {
    exec << QuoteExecArgument(argument);
  }
  // Path makes the target start in its own folder.
  QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + Name + QStringLiteral("\nExec=") +
                 exec.join(QLatin1Char(' ')) + QStringLiteral("\nPath=") + QFileInfo(Target).absolutePath() +
                 QStringLiteral("\nTerminal=false\n");
  if (!Description.isEmpty()) {
    text += QStringLiteral("Comment=") + Description + QLatin1Char('\n');
  }
  return text;
}

bool CreateShortcut(const QString& Folder, const QStringList& Arguments, const QString& Description,
                    const QString& Target)
{
  // Only the last suffix is dropped: tool.v2.bin gives tool.v2. A second shortcut to the same
  // target in this folder replaces the first.
  const QString name = QFileInfo(Target).completeBaseName();
  const QString path = QDir(Folder).filePath(name + QStringLiteral(".desktop"));
  QDir().mkpath(Folder);
  // The old file is replaced only at commit, so a failed write leaves an existing shortcut as it
  // was. A folder that could not be made shows up here as a failed open.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(EncodeText8(DesktopEntryText(name, Target, Arguments, Description)));
    if (file.commit()) {
      // Many desktops start an entry only when it is marked executable.
      QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
      return true;
    }
  }
  MSG(QStringLiteral("Unable to write ") + path, QStringLiteral("Error!"), mbOK | mbIconError);
  return false;
}

bool CreateDesktopShortcut()
{
  return CreateShortcut(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), {}, QString(),
                        QCoreApplication::applicationFilePath());
}

bool CreateProgramsMenuShortcut()
{
  return CreateShortcut(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation), {}, QString(),
                        QCoreApplication::applicationFilePath());
}
