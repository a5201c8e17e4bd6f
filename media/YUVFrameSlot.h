#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The newest YUV 4:2:0 frame waiting to be drawn. Producers copy frames in and return at once; the
// drawing thread takes the newest. A frame replaced before it was taken is counted as skipped.
// Any thread.
class YUVFrameSlot {
 public:
  static constexpr int kMaxSide = 8192;

  // A frame with its planes packed: rows of `width` luma and (width + 1) / 2 chroma bytes.
  struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
    int ChromaWidth() const { return (width + 1) / 2; }
  };

  // Why such a frame cannot be drawn, or null when it can.
  static const char* Refusal(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v,
                             int vPitch, int width, int height);

  // Copies a frame that Refusal accepted; true when the slot was empty, so the reader needs waking.
  bool Put(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v, int vPitch, int width,
           int height);
  // The newest frame, null when there is none; hand it back with Recycle when drawn.
  std::unique_ptr<Frame> Take();
  void Recycle(std::unique_ptr<Frame> frame);
  // Drops a waiting frame (not counted as skipped).
  void Clear();

  uint64_t Skipped() const { return skipped_.load(); }

 private:
  std::unique_ptr<Frame> Spare();

  std::mutex mutex_;
  std::unique_ptr<Frame> pending_;
  std::vector<std::unique_ptr<Frame>> spares_;
  std::atomic<uint64_t> skipped_{0};
};
