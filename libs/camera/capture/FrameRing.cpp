#include "libs/camera/capture/FrameRing.h"

#include <cstring>
#include <new>

#include "platform/log/Log.h"

FrameRing::FrameRing(std::size_t slotSize)
    : slotSize_(slotSize), block_(new (std::nothrow) uint8_t[slotSize * kSlots]) {
  states_[0] = kWriting;
}

bool FrameRing::Claim(int slot) {
  uint16_t state = states_[slot].load();
  while (state != kTaken) {
    if (states_[slot].compare_exchange_weak(state, kWriting)) return true;
  }
  return false;
}

bool FrameRing::Advance(int slot) {
  const int next = (slot + 1) % kSlots;
  if (!Claim(next)) return false;
  write_ = static_cast<uint8_t>(next);
  uint8_t oldest = static_cast<uint8_t>(next);
  read_.compare_exchange_strong(oldest, static_cast<uint8_t>((next + 1) % kSlots));
  return true;
}

bool FrameRing::Put(const uint8_t* data, std::size_t length) {
  if (length > slotSize_) {
    CLOG(WARNING) << "dropped a sample of " << length << " bytes, larger than the ring's slots of " << slotSize_;
    return false;
  }
  int slot = write_.load();
  if (!Claim(slot)) {
    // The host took the slot this thread stayed on; the next one is free again.
    if (!Advance(slot)) return false;
    slot = (slot + 1) % kSlots;
  }
  std::memcpy(Slot(slot), data, length);
  lengths_[slot] = length;
  numbers_[slot] = ++produced_;
  states_[slot] = kFilled;
  Advance(slot);
  return true;
}

const uint8_t* FrameRing::Take(std::size_t& length) {
  if (taken_ >= 0) return nullptr;
  // The streaming thread may move the read index on between reading it and taking its slot, and
  // refill that slot with its newest frame meanwhile.
  for (int attempt = 0; attempt < 2 * kSlots; ++attempt) {
    const int slot = read_.load();
    uint16_t filled = kFilled;
    if (!states_[slot].compare_exchange_strong(filled, kTaken)) {
      if (filled != kWriting) return nullptr;
      continue;
    }
    if (numbers_[slot] <= lastTaken_) {
      // Older than the frame taken last: given back and passed.
      states_[slot] = kFilled;
      uint8_t stale = static_cast<uint8_t>(slot);
      read_.compare_exchange_strong(stale, static_cast<uint8_t>((slot + 1) % kSlots));
      continue;
    }
    taken_ = slot;
    lastTaken_ = numbers_[slot];
    length = lengths_[slot];
    return Slot(slot);
  }
  return nullptr;
}

bool FrameRing::Release() {
  if (taken_ < 0) return false;
  uint8_t slot = static_cast<uint8_t>(taken_);
  read_.compare_exchange_strong(slot, static_cast<uint8_t>((taken_ + 1) % kSlots));
  states_[taken_] = kFree;
  taken_ = -1;
  return true;
}
