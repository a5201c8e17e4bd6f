#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "media/SDLMediaDisplay.h"

namespace corvane::test {

// A frame of one colour, as a decoder would hand it over (YUV 4:2:0, limited range).
struct SolidFrame {
  static constexpr uint8_t kRed[3] = {63, 102, 240};

  int width, height;
  std::vector<uint8_t> y, u, v;

  SolidFrame(int w, int h, const uint8_t (&yuv)[3] = kRed)
      : width(w),
        height(h),
        y(static_cast<size_t>(w) * h, yuv[0]),
        u(static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2), yuv[1]),
        v(static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2), yuv[2]) {}

  void ShowOn(SDLMediaDisplay& display) const {
    display.DisplayYUVFrame(y.data(), width, u.data(), (width + 1) / 2, v.data(), (width + 1) / 2, width, height);
  }
};

// Hands a frame to the display every 20 ms on a thread of its own, as a decoder does, until it goes.
class FramePump {
 public:
  FramePump(SDLMediaDisplay& display, const SolidFrame& frame)
      : thread_([this, &display, frame] {
          while (!stop_.load()) {
            frame.ShowOn(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~FramePump() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace corvane::test
