#include "media/StreamRouter.h"

StreamRouter::Route StreamRouter::Of(const std::vector<uint8_t>& unit) {
  if (unit.empty()) {
    return Route::kDrop;
  }
  if (unit.size() >= 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1) {
    return Route::kVideo;
  }
  return Route::kAudio;
}
