#pragma once

#include "media/airplay/MirrorFrame.h"
#include "media/airplay/YUVRenderCallback.h"

namespace airplay {

// The mirror decoder's render function over a table's YUVRenderCallback.
class AirPlayYUVDataRenderWrapper {
 public:
  explicit AirPlayYUVDataRenderWrapper(YUVRenderCallback* callback) : callback_(callback) {}
  void operator()(const MirrorFrame& frame) const {
    if (callback_ != nullptr && callback_->render != nullptr) {
      callback_->render(callback_, frame.y, frame.yPitch, frame.u, frame.uPitch, frame.v, frame.vPitch, frame.width,
                        frame.height, frame.a, frame.b);
    }
  }

 private:
  YUVRenderCallback* callback_;
};

}  // namespace airplay
