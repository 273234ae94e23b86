#include "ui/CWServerLink.h"

#include "Utils/CWMapBuffer.h"
#include "Utils/CommandLine.h"
#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "Utils/ThreadHelper.h"
#include "platform/CodePage.h"
#include "platform/PassedDescriptors.h"
#include "ui/SpotServerLink.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

const QString CWServerFileName = QStringLiteral("CwKeyerServer");

}  // namespace

QString CWTimingFields(int DotLength, int DashLength, int DashDotDelay, int LetterDelay)
{
  return IntToStrFixedWidth(DotLength, 4) + IntToStrFixedWidth(DashLength, 4) + IntToStrFixedWidth(DashDotDelay, 4) +
         IntToStrFixedWidth(LetterDelay, 4);
}

QString StartCWCommand(int Radio, int DotLength, int DashLength, int DashDotDelay, int LetterDelay, int Priority)
{
  return QStringLiteral("STARTCW%1#").arg(Radio) + CWTimingFields(DotLength, DashLength, DashDotDelay, LetterDelay) +
         QString::number(Priority);
}

TCWServerLink::TCWServerLink(const QString& ProgramFolder) : FProgramFolder(ProgramFolder) {}

TCWServerLink::~TCWServerLink()
{
  DeinitCwServer();
}

QString TCWServerLink::CWServerPath() const
{
  return FProgramFolder + CWServerFileName;
}

void TCWServerLink::LoadCWServer()
{
  // A build without the keying server still gets the channel and the buffer,
  // so the CW window works against a server started later, without a box at
  // every start.
  const bool present = QFileInfo::exists(CWServerPath());
  if (!present) {
    qWarning("%s is not there; CW keying through it is off", qPrintable(CWServerPath()));
  }
  ConnectToExternalProgram(FProgramFolder, CWServerFileName, {}, FChannel, FChannelName, !present);
  TSharedMemoryError kind = smeNone;
  QString error;
  FBuffer = TCWMapBuffer::Open(FChannelName, error, BufferWaitMs, &kind);
  if (!FBuffer) {
    qWarning("CW buffer: %s", qPrintable(error));
    MSG(kind == smeMap ? QStringLiteral("Can not connest FileMapping!") : QStringLiteral("Can not open FileMapping!"),
        QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TCWServerLink::DeinitCwServer()
{
  if (FChannel) {
    FChannel->CloseRemoteApp();
  }
  // reset() empties the pointer before the channel is destroyed, so a later
  // send finds no channel.
  FChannel.reset();
  FBuffer.reset();
  FServerWindow = 0;
}

void TCWServerLink::SendCommandToCWServer(const QString& Command)
{
  if (FChannel) {
    FChannel->WriteString(Command);
  }
}

void TCWServerLink::CWServerWriteToMapFile(const QByteArray& S)
{
  if (FBuffer) {
    FBuffer->Write(S);
  }
}

QByteArray TCWServerLink::CWServerReadFromMapFile()
{
  QByteArray text;
  if (FBuffer) {
    FBuffer->Read(text);
  }
  return text;
}

void TCWServerLink::CWServerSetSpeed(int NumberRadio, int DotLength, int DashLength, int DashDotDelay, int LetterDelay)
{
  SendCommandToCWServer(QStringLiteral("SETSPEED%1#").arg(NumberRadio) +
                        CWTimingFields(DotLength, DashLength, DashDotDelay, LetterDelay));
}

quint32 TCWServerLink::CWServer_DuplicateHandle(int Fd, bool CloseSourceHandle)
{
  FServerWindow = 0;
  if (!FChannel || !WaitUntil(ServerWaitMs, [this] { return FChannel->RemoteHandle() != 0; })) {
    return NoPassedDescriptor;
  }
  FServerWindow = FChannel->RemoteHandle();
  const quint32 number = PassDescriptor(FServerWindow, Fd);
  if (number != NoPassedDescriptor && CloseSourceHandle) {
    close(Fd);
  }
  return number;
}

void TCWServerLink::CWServer_CloseDuplicateHandle(quint32 H)
{
  if (H != NoPassedDescriptor && FServerWindow != 0) {
    RequestDescriptorClose(FServerWindow, H);
  }
}

bool TCWServerLink::SetupComPort(int Radio, int Fd, int Line, bool CloseSourceHandle)
{
  const quint32 number = CWServer_DuplicateHandle(Fd, CloseSourceHandle);
  if (number == NoPassedDescriptor) {
    MSG(QStringLiteral("Can not hand the CW port of radio %1 to %2").arg(Radio).arg(CWServerPath()),
        QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  SendCommandToCWServer(QStringLiteral("SETUPCOMPORT#%1#%2#%3").arg(Radio).arg(number).arg(Line));
  return true;
}
