#include "cwkeyer/CwKeyerChannel.h"

TCwKeyerChannel::TCwKeyerChannel(const QString& ChannelName, TPassedDescriptors& Passed,
                                 std::function<void(quint32)> OnClosePassedPort)
    : TIPCClientQZ(ChannelName), FPassed(Passed), FOnClosePassedPort(std::move(OnClosePassedPort))
{
}

void TCwKeyerChannel::WndProc(const TBusMessageEvent& Message)
{
  quint32 number = NoPassedDescriptor;
  if (!FPassed.IsCloseRequest(Message, number)) {
    TIPCClientQZ::WndProc(Message);
    return;
  }
  // A copy still held was closed by IsCloseRequest; one we took is ours.
  if (number != NoPassedDescriptor) {
    FOnClosePassedPort(number);
  }
}
