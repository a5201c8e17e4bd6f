#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// The three-slot ring of the newest preview samples that the host polls. One fixed block made at
// preview start; the streaming thread puts samples, the host takes one slot at a time and releases
// it. Shared without a lock: a slot changes state only by compare-exchange, so the host never gets
// a slot that is being written and the streaming thread never writes a slot the host holds.
class FrameRing {
 public:
  enum SlotState : uint16_t { kFree = 0, kWriting = 1, kFilled = 2, kTaken = 3 };
  static constexpr int kSlots = 3;

  // Three slots of `slotSize` bytes; Ok() is false when the block could not be had.
  explicit FrameRing(std::size_t slotSize);
  bool Ok() const { return block_ != nullptr; }
  std::size_t SlotSize() const { return slotSize_; }

  // Streaming thread. Copies the sample into the slot being written and moves on to the next slot
  // unless the host holds it, dropping the oldest frame when the ring is full. A sample larger than
  // a slot, or one with no slot to go to, is dropped: false.
  bool Put(const uint8_t* data, std::size_t length);

  // Host. The frame at the read index, marked taken, or null when it is not filled. Frames come in
  // order: one older than the last taken (its slot was passed while the host took it) is skipped.
  const uint8_t* Take(std::size_t& length);
  // Host. Frees the taken slot and moves the read index past it; false when none is taken.
  bool Release();

  SlotState State(int slot) const { return static_cast<SlotState>(states_[slot].load()); }

 private:
  // Marks the slot as being written unless the host holds it.
  bool Claim(int slot);
  // Claims the slot after `slot` as the next one written, dropping the oldest frame when the read
  // index is on it.
  bool Advance(int slot);
  uint8_t* Slot(int slot) const { return block_.get() + slotSize_ * static_cast<std::size_t>(slot); }

  const std::size_t slotSize_;
  std::unique_ptr<uint8_t[]> block_;
  std::array<std::atomic<uint16_t>, kSlots> states_{};
  std::array<std::atomic<std::size_t>, kSlots> lengths_{};
  // The number of the frame in each slot, counted by the streaming thread from 1.
  std::array<std::atomic<uint64_t>, kSlots> numbers_{};
  uint64_t produced_ = 0;  // streaming thread only
  std::atomic<uint8_t> write_{0};
  std::atomic<uint8_t> read_{0};
  // The slot the host holds, or -1, and the number of the last frame it took; host thread only.
  int taken_ = -1;
  uint64_t lastTaken_ = 0;
};
