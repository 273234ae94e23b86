#pragma once
// The keying server's end of the channel: the client end, which also hears
// the main program's requests to close a serial port it passed over the
// message bus. Main thread.

#include "platform/PassedDescriptors.h"
#include "spotserver/IPCClientQZ.h"

#include <functional>

class TCwKeyerChannel : public TIPCClientQZ {
public:
  // Passed must be made before the channel, so a port passed at once is kept.
  TCwKeyerChannel(const QString& ChannelName, TPassedDescriptors& Passed,
                  std::function<void(quint32 Number)> OnClosePassedPort);

protected:
  void WndProc(const TBusMessageEvent& Message) override;

private:
  TPassedDescriptors& FPassed;
  std::function<void(quint32)> FOnClosePassedPort;
};
