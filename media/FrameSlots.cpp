#include "media/FrameSlots.h"

int16_t FrameSlots::NextWriteSlot(int16_t previous) {
  std::lock_guard<std::mutex> lock(mutex_);
  int16_t index = (previous >= 0 && previous < kCount) ? previous : 0;
  while (index == reader_ || index == latest_) {
    index = static_cast<int16_t>((index + 1) % kCount);
  }
  return index;
}

bool FrameSlots::Write(int16_t index, const uint8_t* rows, int width, int height, int pitch, FrameScaler& scaler) {
  FrameSlot& slot = slots_[index];
  if (!slot.streamPicture) {
    slot.streamPicture = FrameScaler::NewPicture();
  }
  if (!slot.streamPicture || !scaler.Scale(rows, width, height, pitch, slot.streamPicture.get())) {
    return false;
  }
  slot.width = width;
  slot.height = height;
  slot.number = ++writes_;
  return true;
}

void FrameSlots::Publish(int16_t index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = index;
  }
  changed_.notify_all();
}

const FrameSlot* FrameSlots::BeginRead() {
  const FrameSlot* slot = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (latest_ < 0) {
      return nullptr;
    }
    reader_ = latest_;
    slot = &slots_[reader_];
    taken_ = slot->number;
  }
  changed_.notify_all();
  return slot;
}

void FrameSlots::EndRead() {
  std::lock_guard<std::mutex> lock(mutex_);
  reader_ = -1;
}

uint64_t FrameSlots::LatestNumber() const { return latest_ < 0 ? 0 : slots_[latest_].number; }

bool FrameSlots::WaitForNewerThan(uint64_t number, std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return LatestNumber() > number; });
}

bool FrameSlots::WaitUntilNewestTaken(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return LatestNumber() <= taken_; });
}

int16_t FrameSlots::LatestIndex() {
  std::lock_guard<std::mutex> lock(mutex_);
  return latest_;
}

int16_t FrameSlots::ReaderIndex() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reader_;
}

void FrameSlots::SetIndexesForTesting(int16_t latest, int16_t reader) {
  std::lock_guard<std::mutex> lock(mutex_);
  latest_ = latest;
  reader_ = reader;
}
