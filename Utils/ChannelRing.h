#pragma once
// One direction of an inter-process channel: a ring of fixed text slots in a
// shared block, written by one process and read by the other, without a lock.
// The writer appends texts while the reader takes earlier ones; the reader
// takes every text that waits per wake-up. Two flags in the block let each
// side wake the other only when it sleeps: the writer posts a notice only
// when the reader has not been told since it last looked, and the reader
// wakes the writer only when it waits for room. Each process of a channel has
// one writer thread at a time on a ring (the channel end serialises its
// senders) and reads on its main thread. The positions live in the block, so
// a program that opens it again goes on where the last one stopped; whatever
// a peer leaves in the block is checked before use, so a broken peer can lose
// texts but never make this side read outside the block or hang.

#include "platform/SharedMemory.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>

class TChannelRing {
public:
  static constexpr int SlotSize = 256;
  // A slot holds the length byte and the text.
  static constexpr int MaxTextBytes = SlotSize - 1;
  static constexpr uint32_t SlotCount = 256;
  static constexpr size_t HeaderSize = 256;
  static constexpr size_t BlockSize = HeaderSize + size_t(SlotCount) * SlotSize;

  // Block null: the ring is not usable, every call does nothing.
  explicit TChannelRing(TSharedMemory* Block = nullptr) : FBlock(Block) {}
  bool Usable() const { return FBlock != nullptr; }

  // ---- the writing side
  // Stores Text (at most MaxTextBytes, cut by the caller) after the texts
  // that wait; false when the ring is full.
  bool Append(const QByteArray& Text);
  bool Full() const;
  // After an append: true when the reader must be sent a notice, which it
  // was not since it last looked.
  bool ClaimNotice();
  // The notice could not go (the writer), or the reader opens and no notice
  // is owed to it yet: the next append sends one.
  void ClearNotice();
  // Sleeps while the ring stays full, at most TimeoutMs.
  void WaitForRoom(int TimeoutMs);
  // Ends a WaitForRoom of this process at once.
  void WakeWriter();

  // ---- the reading side
  // Marks that the reader is looking, so the next append sends a notice,
  // and returns the end of the texts that wait now. Positions a peer broke
  // are reset, dropping what waits.
  uint32_t BeginReading();
  // True when texts wait that were not taken yet.
  bool Waiting() const;
  // Takes the oldest text when it lies before End (from BeginReading) and
  // frees its slot; false when none does.
  bool Take(uint32_t End, QByteArray& Text);

private:
  std::atomic_ref<uint32_t> Word(size_t Offset) const;
  char* Slot(uint32_t Position) const;

  TSharedMemory* FBlock;
};
