#pragma once
// The helper program's end of the inter-process channel: opens the objects
// the main program's server end made (or creates them when it is not there
// yet), finds the server's window and announces its own. Created once on the
// helper's main thread at start, which it blocks for up to 3 s without a server.

#include "Utils/IPCServerQZ.h"

class TIPCClientQZ : public TIPCCustomQZ {
public:
  explicit TIPCClientQZ(const QString& ChannelName);

private:
  TWindowHandle ReadServerHandle();
};
