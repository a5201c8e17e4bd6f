#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "media/FrameScaler.h"

// One captured picture, stretched straight from the capture's rows to the stream's picture.
struct FrameSlot {
  int width = 0;  // of the captured picture
  int height = 0;
  uint64_t number = 0;  // which write this picture came from, counted from 1
  // The stream's packed I420 picture (FrameScaler), made at the slot's first write and kept.
  FrameScaler::Picture streamPicture;
};

// The three slots through which the capture thread hands pictures to the encoder thread, each
// stretched once to the stream's picture for every encoding of it. The writer never picks the slot
// being read nor the newest complete one, so pictures need no lock; the mutex guards only the two
// indexes. One writer thread and one reader thread.
class FrameSlots {
 public:
  static constexpr int kCount = 3;

  // The slot to write next: from `previous` on, the first that is neither read nor the newest.
  int16_t NextWriteSlot(int16_t previous);
  // Stretches a picture of `width` x `height` whose rows lie `pitch` bytes apart with the writer's
  // `scaler` into slot `index` and gives it the next number; `Publish` then makes it the newest.
  // The rows are read only here. False when the picture cannot be stretched: the slot then holds
  // nothing to publish.
  bool Write(int16_t index, const uint8_t* rows, int width, int height, int pitch, FrameScaler& scaler);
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
