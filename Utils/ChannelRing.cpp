#include "Utils/ChannelRing.h"

#include <QtGlobal>

#include <cstring>

namespace {

// Each word on a cache line of its own: the writer's, the reader's and the
// two flags that both change.
constexpr size_t HeadOffset = 0;      // texts appended so far (writer)
constexpr size_t TailOffset = 64;     // texts taken so far (reader)
constexpr size_t NoticeOffset = 128;  // 1: the reader was told and has not looked since
constexpr size_t WaiterOffset = 192;  // 1: the writer sleeps until the reader frees a slot

}  // namespace

std::atomic_ref<uint32_t> TChannelRing::Word(size_t Offset) const
{
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(FBlock->Data() + Offset));
}

char* TChannelRing::Slot(uint32_t Position) const
{
  return FBlock->Data() + HeaderSize + size_t(Position % SlotCount) * SlotSize;
}

bool TChannelRing::Full() const
{
  return Usable() &&
         Word(HeadOffset).load(std::memory_order_acquire) - Word(TailOffset).load(std::memory_order_acquire) >=
             SlotCount;
}

bool TChannelRing::Append(const QByteArray& Text)
{
  if (!Usable() || Full()) {
    return false;
  }
  const uint32_t head = Word(HeadOffset).load(std::memory_order_acquire);
  char* slot = Slot(head);
  const qsizetype size = qMin<qsizetype>(Text.size(), MaxTextBytes);
  slot[0] = static_cast<char>(size);
  std::memcpy(slot + 1, Text.constData(), size_t(size));
  // Published after the text; seq_cst pairs with the reader's clearing of
  // the notice flag, so either the reader sees this text or ClaimNotice sees
  // the cleared flag.
  Word(HeadOffset).store(head + 1, std::memory_order_seq_cst);
  return true;
}

bool TChannelRing::ClaimNotice()
{
  return Usable() && Word(NoticeOffset).exchange(1, std::memory_order_seq_cst) == 0;
}

void TChannelRing::ClearNotice()
{
  if (Usable()) {
    Word(NoticeOffset).store(0, std::memory_order_seq_cst);
  }
}

void TChannelRing::WaitForRoom(int TimeoutMs)
{
  if (!Usable()) {
    return;
  }
  Word(WaiterOffset).store(1, std::memory_order_seq_cst);
  const uint32_t tail = Word(TailOffset).load(std::memory_order_seq_cst);
  if (Word(HeadOffset).load(std::memory_order_relaxed) - tail >= SlotCount) {
    // Returns at once when the reader moved the tail since it was read.
    FBlock->WaitWhileWord(TailOffset, tail, TimeoutMs);
  }
}

void TChannelRing::WakeWriter()
{
  if (Usable()) {
    FBlock->WakeWord(TailOffset);
  }
}

uint32_t TChannelRing::BeginReading()
{
  if (!Usable()) {
    return 0;
  }
  Word(NoticeOffset).store(0, std::memory_order_seq_cst);
  const uint32_t head = Word(HeadOffset).load(std::memory_order_seq_cst);
  const uint32_t tail = Word(TailOffset).load(std::memory_order_relaxed);
  if (head - tail > SlotCount) {
    qWarning("Channel ring: positions %u/%u are broken; the texts that wait are dropped", head, tail);
    Word(TailOffset).store(head, std::memory_order_seq_cst);
  }
  return head;
}

bool TChannelRing::Waiting() const
{
  return Usable() &&
         Word(HeadOffset).load(std::memory_order_acquire) != Word(TailOffset).load(std::memory_order_relaxed);
}

bool TChannelRing::Take(uint32_t End, QByteArray& Text)
{
  if (!Usable()) {
    return false;
  }
  // Re-read each time: a read event handler that runs a nested event loop
  // may have taken texts meanwhile, up to End or beyond it. A tail further
  // than a full ring before End was moved by a broken peer.
  const uint32_t tail = Word(TailOffset).load(std::memory_order_relaxed);
  if (tail == End || End - tail > SlotCount) {
    return false;
  }
  char* slot = Slot(tail);
  // The length is read once: the bytes belong to the peer.
  const auto size = static_cast<unsigned char>(std::atomic_ref<char>(*slot).load(std::memory_order_relaxed));
  Text = QByteArray(slot + 1, qMin<int>(size, MaxTextBytes));
  // Freed after the copy; seq_cst pairs with WaitForRoom's flag.
  Word(TailOffset).store(tail + 1, std::memory_order_seq_cst);
  if (Word(WaiterOffset).load(std::memory_order_seq_cst) != 0 && Word(WaiterOffset).exchange(0) != 0) {
    FBlock->WakeWord(TailOffset);
  }
  return true;
}
