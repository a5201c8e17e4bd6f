#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class FrameScaler;

// One captured picture: 4 bytes a pixel (blue, green, red, unused), rows top to bottom, each row
// exactly width x 4 bytes.
struct FrameSlot {
  int width = 0;
  int height = 0;
  uint32_t capacity = 0;  // bytes of the picture after a write
  uint64_t number = 0;  // which write this picture came from, counted from 1
  std::vector<uint8_t> pixels;  // grows, never shrinks
  // The picture stretched to the stream's picture (FrameScaler), when `stretched`.
  bool stretched = false;
  std::vector<uint8_t> streamPicture;
};

// The three slots through which the capture thread hands pictures to the encoder thread, as
// captured and stretched once to the stream's picture for every encoding of it. The
// writer never picks the slot being read nor the newest complete one, so pixel buffers need no
// lock; the mutex guards only the two indexes. One writer thread and one reader thread.
class FrameSlots {
 public:
  static constexpr int kCount = 3;

  // The slot to write next: from `previous` on, the first that is neither read nor the newest.
  int16_t NextWriteSlot(int16_t previous);
  // Copies a picture of `width` x `height` whose rows lie `pitch` bytes apart into slot `index`
  // and gives it the next number; `Publish` then makes it the newest.
  void Write(int16_t index, const uint8_t* rows, int width, int height, int pitch);
  // Stretches the picture just written to slot `index` with the writer's `scaler`; false when it
  // cannot be stretched.
  bool Stretch(int16_t index, FrameScaler& scaler);
  void Publish(int16_t index);

  // The newest picture, kept from the writer until `EndRead`; null while there is none.
  const FrameSlot* BeginRead();
  void EndRead();

  // For a pipeline without pacing: the reader waits for a picture newer than `number`, the writer
  // for the reader to begin on the newest, so that no picture is read twice nor taken for nothing.
  // Each waits at most `bound`; true when what it waits for has come.
  bool WaitForNewerThan(uint64_t number, std::chrono::milliseconds bound);
  bool WaitUntilNewestTaken(std::chrono::milliseconds bound);

  int16_t LatestIndex();
  int16_t ReaderIndex();
  // Both indexes, as the writer and the reader would leave them.
  void SetIndexesForTesting(int16_t latest, int16_t reader);

 private:
  uint64_t LatestNumber() const;  // mutex held

  std::mutex mutex_;
  std::condition_variable changed_;  // a picture published or taken
  FrameSlot slots_[kCount];
  uint64_t writes_ = 0;  // the writer's alone
  int16_t latest_ = -1;
  int16_t reader_ = -1;
  uint64_t taken_ = 0;  // the number of the picture the reader began on last
};
