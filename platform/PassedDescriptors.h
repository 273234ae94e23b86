#pragma once
// Handing an open file (the serial port that keys CW) to another program of
// this user, over that program's window-message socket (MessageBus).
//
// The sending side (the main program): PassDescriptor posts the registered
// message "ZLQ_PassDescriptor" to the peer's window, with a number of the
// sender's own in WParam and a copy of the descriptor attached; it returns
// that number (1, 2, ...) once the peer's socket has taken it, else -1 (all
// 32 bits set). The sender then names the file to the peer only by that
// number, in decimal (the handle field of "SETUPCOMPORT"), in a text sent
// after PassDescriptor returned, so the descriptor is there before the text.
// To have the peer's copy closed it posts "ZLQ_CloseDescriptor" with the
// number in WParam (RequestDescriptorClose).
//
// The receiving side (the CW keying server): one TPassedDescriptors made on
// its main thread before its channel opens holds every descriptor passed to
// the process under its number. Take(number) hands one over when the text
// that names it arrives; a close request closes a copy still held, and
// otherwise tells the receiver to close the port it made from it.
// Descriptors never taken are closed with the TPassedDescriptors.

#include "platform/MessageBus.h"

#include <map>

constexpr quint32 NoPassedDescriptor = 0xFFFFFFFFu;

// Posts a copy of Fd to the window Peer; the caller keeps Fd. The number
// the peer knows it by, or NoPassedDescriptor when it could not be passed.
quint32 PassDescriptor(TWindowHandle Peer, int Fd);
// Asks Peer to close its copy Number; false when Peer is gone.
bool RequestDescriptorClose(TWindowHandle Peer, quint32 Number);

class TPassedDescriptors {
public:
  TPassedDescriptors();
  ~TPassedDescriptors();
  TPassedDescriptors(const TPassedDescriptors&) = delete;
  TPassedDescriptors& operator=(const TPassedDescriptors&) = delete;

  // The descriptor passed as Number, now the caller's; -1 when none came.
  int Take(quint32 Number);
  // True when Event asks to close a passed descriptor. A copy still held is
  // closed here and Number is NoPassedDescriptor; else Number names the copy
  // the caller took and must close.
  bool IsCloseRequest(const TBusMessageEvent& Event, quint32& Number);

private:
  void Received(unsigned Msg, qint64 Number, int Fd);

  const unsigned FPassMessage;
  const unsigned FCloseMessage;
  std::map<quint32, int> FHeld;
};
