#include "ui/CWServerLink.h"

#include "Utils/CommandLine.h"
#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "Utils/ThreadHelper.h"
#include "platform/CodePage.h"
#include "platform/NamedMutex.h"
#include "platform/PassedDescriptors.h"
#include "platform/SharedMemory.h"
#include "ui/SpotServerLink.h"

#include <QFileInfo>

#include <unistd.h>

#include <cstring>

namespace {

const QString CWServerFileName = QStringLiteral("CwKeyerServer");

// Releases the buffer mutex when the access ends.
class TBufferHold {
public:
  explicit TBufferHold(TNamedMutex* Mutex)
      : FMutex(Mutex), FHeld(Mutex != nullptr && Mutex->Acquire(TCWServerLink::BufferWaitMs) == wrSignaled)
  {
  }
  ~TBufferHold()
  {
    if (FHeld) {
      FMutex->Release();
    }
  }
  bool Held() const { return FHeld; }

private:
  TNamedMutex* FMutex;
  bool FHeld;
};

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
  FBufferMutex = CreateGlobalMutex(FChannelName + QStringLiteral(".Mutex"), false);
  TSharedMemoryError kind = smeNone;
  QString error;
  FBuffer = TSharedMemory::Open(FChannelName + QStringLiteral(".CWMap"), BufferSize, &kind, &error);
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
  FBufferMutex.reset();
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
  if (!FBuffer) {
    return;
  }
  const TBufferHold hold(FBufferMutex.get());
  if (hold.Held()) {
    const QByteArray text = CutText8(S, BufferSize - 1);
    std::memcpy(FBuffer->Data(), text.constData(), text.size() + 1);
  }
}

QByteArray TCWServerLink::CWServerReadFromMapFile()
{
  if (!FBuffer) {
    return {};
  }
  const TBufferHold hold(FBufferMutex.get());
  return hold.Held() ? QByteArray(FBuffer->Data(), static_cast<int>(strnlen(FBuffer->Data(), BufferSize)))
                     : QByteArray();
}

void TCWServerLink::CWServerSetSpeed(int NumberRadio, int DotLength, int DashLength, int DashDotDelay,
                                     int LetterDelay)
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
