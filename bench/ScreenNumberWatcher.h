#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

// Frames that show their own number: ffmpeg's lavfi source kNumberedFramesSource makes 1280 x 720
// frames, 30 a second, whose top 80 rows hold the frame number in 16 black or white blocks of 80
// columns, bit 0 left. Shown over the whole of a 1920 x 1080 screen that strip is the screen's top
// 120 rows. The watcher reads only the strip, through MIT-SHM every 2 ms on a thread of its own,
// and notes when each number first shows.
class ScreenNumberWatcher {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr char kNumberedFramesSource[] =
      "color=c=gray:s=1280x720:r=30,geq=lum='if(lt(Y,80),255*mod(floor(N/pow(2,floor(X/80))),2),128)'"
      ":cb=128:cr=128";

  ScreenNumberWatcher();
  ScreenNumberWatcher(const ScreenNumberWatcher&) = delete;
  ScreenNumberWatcher& operator=(const ScreenNumberWatcher&) = delete;
  ~ScreenNumberWatcher();

  // Opens the display of DISPLAY and starts watching; false when the display or MIT-SHM is missing.
  bool Start();
  // Stops watching: when each number below `count` first showed.
  std::map<int, Clock::time_point> Stop(int count);

 private:
  // The number shown, or -1 when the strip holds no clean number.
  int Read();

  // The X connection and the shared image (Xlib's names stay out of this header: they clash with Qt's).
  struct Strip;
  std::unique_ptr<Strip> strip_;
  std::atomic<bool> watching_{false};
  std::map<int, Clock::time_point> seen_;
  std::thread thread_;
};
