#include "media/YUVFrameSlot.h"

#include <cstring>

namespace {

constexpr size_t kMaxSpares = 3;

void CopyPlane(std::vector<uint8_t>& to, const uint8_t* from, int pitch, int rowBytes, int rows) {
  to.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    std::memcpy(to.data() + static_cast<size_t>(row) * rowBytes, from + static_cast<size_t>(row) * pitch,
                static_cast<size_t>(rowBytes));
  }
}

}  // namespace

const char* YUVFrameSlot::Refusal(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v,
                                  int vPitch, int width, int height) {
  if (width <= 0 || height <= 0) {
    return "empty frame";
  }
  if (width > kMaxSide || height > kMaxSide) {
    return "frame too large";
  }
  if (y == nullptr || u == nullptr || v == nullptr) {
    return "missing plane";
  }
  const int chromaWidth = (width + 1) / 2;
  if (yPitch < width || uPitch < chromaWidth || vPitch < chromaWidth) {
    return "row pitch below the plane's width";
  }
  return nullptr;
}

std::unique_ptr<YUVFrameSlot::Frame> YUVFrameSlot::Spare() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spares_.empty()) {
    return std::make_unique<Frame>();
  }
  std::unique_ptr<Frame> frame = std::move(spares_.back());
  spares_.pop_back();
  return frame;
}

bool YUVFrameSlot::Put(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v, int vPitch,
                       int width, int height) {
  std::unique_ptr<Frame> frame = Spare();
  frame->width = width;
  frame->height = height;
  const int chromaHeight = (height + 1) / 2;
  CopyPlane(frame->y, y, yPitch, width, height);
  CopyPlane(frame->u, u, uPitch, frame->ChromaWidth(), chromaHeight);
  CopyPlane(frame->v, v, vPitch, frame->ChromaWidth(), chromaHeight);

  std::lock_guard<std::mutex> lock(mutex_);
  const bool wasEmpty = pending_ == nullptr;
  if (!wasEmpty) {
    skipped_.fetch_add(1);
    if (spares_.size() < kMaxSpares) {
      spares_.push_back(std::move(pending_));
    }
  }
  pending_ = std::move(frame);
  return wasEmpty;
}

std::unique_ptr<YUVFrameSlot::Frame> YUVFrameSlot::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::move(pending_);
}

void YUVFrameSlot::Recycle(std::unique_ptr<Frame> frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (frame != nullptr && spares_.size() < kMaxSpares) {
    spares_.push_back(std::move(frame));
  }
}

void YUVFrameSlot::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.reset();
}
