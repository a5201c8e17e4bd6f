#pragma once

#include <cstddef>
#include <memory>

#include "media/airplay/IMirrorDataDecoder.h"

namespace airplay {

// Queues a mirror stream's packets and decodes them on its own worker thread, outside the queue's
// lock, so the library's data callback never waits for a decode. The queue holds at most
// kMaxQueuedBytes: on overflow the video waiting is dropped and so is what follows, up to the next
// key frame (IDR). The library's threads push; destruction ends the worker and drops what waits.
class MirrorDataProcessor {
 public:
  static constexpr size_t kMaxQueuedBytes = 32 * 1024 * 1024;

  explicit MirrorDataProcessor(std::unique_ptr<IMirrorDataDecoder> decoder);
  ~MirrorDataProcessor();

  MirrorDataProcessor(const MirrorDataProcessor&) = delete;
  MirrorDataProcessor& operator=(const MirrorDataProcessor&) = delete;

  // Video data without a payload is dropped.
  void Push(MirrorPacket packet);

  // True when an AVCC access unit (4-byte big-endian lengths) holds an IDR slice.
  static bool HoldsIdr(const std::vector<uint8_t>& accessUnit);

  class MirrorDataProcessorImpl;

 private:
  std::unique_ptr<MirrorDataProcessorImpl> impl_;
};

}  // namespace airplay
