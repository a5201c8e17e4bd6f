#include "libs/camera/display/VideoPlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

int32_t Saturated(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
// `value` moved by `delta` towards `limit` and no further; a host's extreme moves saturate.
int32_t MoveUpTo(int32_t value, int64_t delta, int64_t limit) { return Saturated(std::min(value + delta, limit)); }
int32_t MoveDownTo(int32_t value, int64_t delta, int64_t limit) { return Saturated(std::max(value - delta, limit)); }

}  // namespace

bool VideoPlacement::Place(const DisplaySettings& settings, int32_t clientWidth, int32_t clientHeight,
                           int32_t videoWidth, int32_t videoHeight) {
  if (clientWidth == 0 || clientHeight == 0 || videoWidth == 0 || videoHeight == 0) return false;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  videoWidth_ = videoWidth;
  videoHeight_ = videoHeight;
  switch (settings.mode) {
    case 1:
      window_ = {0, 0, clientWidth, clientHeight};
      break;
    case 2:
      offsetX_ = (clientWidth - videoWidth) / 2;
      offsetY_ = (clientHeight - videoHeight) / 2;
      window_ = {offsetX_, offsetY_, videoWidth, videoHeight};
      break;
    case 3:
      window_ = {settings.left, settings.top, settings.width, settings.height};
      break;
    default: {
      const int64_t wide = int64_t{videoHeight} * clientWidth, tall = int64_t{clientHeight} * videoWidth;
      int32_t width = clientWidth, height = clientHeight;
      if (wide < tall) {
        height = static_cast<int32_t>(int64_t{videoHeight} * clientWidth / videoWidth);
      } else {
        width = static_cast<int32_t>(std::min<int64_t>(int64_t{clientHeight} * videoWidth / videoHeight, clientWidth));
      }
      window_ = {(clientWidth - width) / 2, (clientHeight - height) / 2, width, height};
    }
  }
  return true;
}

bool VideoPlacement::Move(uint16_t direction, int32_t pixels) {
  if (direction > 3) return false;
  const bool across = direction < 2;
  int32_t& offset = across ? offsetX_ : offsetY_;
  const int64_t farthest = across ? int64_t{clientWidth_} - videoWidth_ : int64_t{clientHeight_} - videoHeight_;
  offset = direction % 2 == 0 ? MoveUpTo(offset, pixels, 0) : MoveDownTo(offset, pixels, farthest);
  window_.x = offsetX_;
  window_.y = offsetY_;
  return true;
}
