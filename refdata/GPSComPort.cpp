#include "refdata/GPSComPort.h"

#include "station/ComPort.h"

#include <algorithm>

namespace {

// An index past the port's last baud rate (the list's 128000 and 256000)
// takes the highest rate the port has.
TBaudRate BaudRateOfIndex(int Index)
{
  return TBaudRate(std::clamp(Index, int(br110), int(br115200)));
}

template <class T>
T Ordinal(int Index, T Last)
{
  return T(std::clamp(Index, 0, int(Last)));
}

}  // namespace

TGPSComPort::TGPSComPort() : FPort(std::make_unique<TComPort>()) {}

TGPSComPort::~TGPSComPort()
{
  Close();
}

bool TGPSComPort::Open(const TGPSPortSettings& Settings)
{
  FPort->SetPortName(Settings.PortName);
  FPort->SetBaudRate(BaudRateOfIndex(Settings.BaudRate));
  FPort->SetByteSize(Ordinal(Settings.DataBits, bs8));
  FPort->SetParity(Ordinal(Settings.Parity, ptSPACE));
  FPort->SetStopbits(Ordinal(Settings.StopBits, sb2BITS));
  FPort->SetControlDTR(Ordinal(Settings.DTRControl, dtrHandshake));
  FPort->SetControlRTS(Ordinal(Settings.RTSControl, rtsToggle));
  FPort->OnReadByte = [this](quint32) { ReadWaiting(); };
  return FPort->Connect(true);
}

void TGPSComPort::Close()
{
  FPort->OnReadByte = nullptr;
  FPort->Close();
}

bool TGPSComPort::IsOpen() const
{
  return FPort->Connected();
}

void TGPSComPort::ReadWaiting()
{
  const int waiting = FPort->WaitingData();
  if (waiting <= 0) {
    return;
  }
  QByteArray bytes(waiting, Qt::Uninitialized);
  bytes.resize(int(FPort->ReadBytes(bytes.data(), waiting)));
  if (OnBytes && !bytes.isEmpty()) {
    OnBytes(bytes);
  }
}
