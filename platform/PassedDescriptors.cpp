#include "platform/PassedDescriptors.h"

#include <unistd.h>

#include <atomic>

namespace {

const QString PassMessageName = QStringLiteral("ZLQ_PassDescriptor");
const QString CloseMessageName = QStringLiteral("ZLQ_CloseDescriptor");

quint32 NextNumber()
{
  static std::atomic<quint32> Counter{0};
  quint32 number = ++Counter;
  while (number == 0 || number == NoPassedDescriptor) {
    number = ++Counter;
  }
  return number;
}

}  // namespace

quint32 PassDescriptor(TWindowHandle Peer, int Fd)
{
  const quint32 number = NextNumber();
  const unsigned msg = MessageBus::RegisterWindowMessage(PassMessageName);
  return MessageBus::PostDescriptor(Peer, msg, number, 0, Fd) ? number : NoPassedDescriptor;
}

bool RequestDescriptorClose(TWindowHandle Peer, quint32 Number)
{
  return MessageBus::PostMessage(Peer, MessageBus::RegisterWindowMessage(CloseMessageName), Number, 0);
}

TPassedDescriptors::TPassedDescriptors()
    : FPassMessage(MessageBus::RegisterWindowMessage(PassMessageName)),
      FCloseMessage(MessageBus::RegisterWindowMessage(CloseMessageName))
{
  MessageBus::SetDescriptorHandler([this](unsigned Msg, qint64 WParam, qint64, int Fd) { Received(Msg, WParam, Fd); });
}

TPassedDescriptors::~TPassedDescriptors()
{
  MessageBus::SetDescriptorHandler(nullptr);
  for (const auto& [number, fd] : FHeld) {
    close(fd);
  }
}

void TPassedDescriptors::Received(unsigned Msg, qint64 Number, int Fd)
{
  if (Msg != FPassMessage) {
    close(Fd);
    return;
  }
  // A number passed again replaces the earlier copy.
  const auto [it, inserted] = FHeld.try_emplace(static_cast<quint32>(Number), Fd);
  if (!inserted) {
    close(it->second);
    it->second = Fd;
  }
}

int TPassedDescriptors::Take(quint32 Number)
{
  const auto it = FHeld.find(Number);
  if (it == FHeld.end()) {
    return -1;
  }
  const int fd = it->second;
  FHeld.erase(it);
  return fd;
}

bool TPassedDescriptors::IsCloseRequest(const TBusMessageEvent& Event, quint32& Number)
{
  if (Event.Msg != FCloseMessage) {
    return false;
  }
  Number = static_cast<quint32>(Event.WParam);
  const int held = Take(Number);
  if (held >= 0) {
    close(held);
    Number = NoPassedDescriptor;
  }
  return true;
}
