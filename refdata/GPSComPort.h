#pragma once
// The GPS receiver's serial line on the station layer's serial port: the
// settings' list indices become the port's enumeration ordinals, the port's
// reader thread hands arriving bytes to the main thread. Main thread only.

#include "refdata/GPS.h"

#include <memory>

class TComPort;

class TGPSComPort : public TGPSPort {
public:
  TGPSComPort();
  ~TGPSComPort() override;
  bool Open(const TGPSPortSettings& Settings) override;
  void Close() override;
  bool IsOpen() const override;

private:
  void ReadWaiting();

  std::unique_ptr<TComPort> FPort;
};
