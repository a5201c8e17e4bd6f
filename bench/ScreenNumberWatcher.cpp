#include "bench/ScreenNumberWatcher.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kStripHeight = 120;
constexpr int kBlocks = 16;

}  // namespace

struct ScreenNumberWatcher::Strip {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};

  ~Strip() {
    if (image != nullptr) {
      XShmDetach(display, &shm);
      XDestroyImage(image);
      shmdt(shm.shmaddr);
    }
    if (display != nullptr) {
      XCloseDisplay(display);
    }
  }
};

ScreenNumberWatcher::ScreenNumberWatcher() = default;

ScreenNumberWatcher::~ScreenNumberWatcher() { Stop(0); }

bool ScreenNumberWatcher::Start() {
  strip_ = std::make_unique<Strip>();
  Strip& strip = *strip_;
  strip.display = XOpenDisplay(nullptr);
  if (strip.display == nullptr || !XShmQueryExtension(strip.display)) {
    return false;
  }
  const int screen = DefaultScreen(strip.display);
  strip.image = XShmCreateImage(strip.display, DefaultVisual(strip.display, screen), DefaultDepth(strip.display, screen),
                                ZPixmap, nullptr, &strip.shm, kScreenWidth, kStripHeight);
  if (strip.image == nullptr) {
    return false;
  }
  strip.shm.shmid = shmget(IPC_PRIVATE, strip.image->bytes_per_line * strip.image->height, IPC_CREAT | 0600);
  strip.shm.shmaddr = strip.image->data = static_cast<char*>(shmat(strip.shm.shmid, nullptr, 0));
  strip.shm.readOnly = False;
  const bool attached = XShmAttach(strip.display, &strip.shm);
  XSync(strip.display, False);
  shmctl(strip.shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    return false;
  }
  watching_ = true;
  thread_ = std::thread([this] {
    while (watching_) {
      const int number = Read();
      if (number >= 0 && seen_.count(number) == 0) {
        seen_[number] = Clock::now();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  return true;
}

std::map<int, ScreenNumberWatcher::Clock::time_point> ScreenNumberWatcher::Stop(int count) {
  watching_ = false;
  if (thread_.joinable()) {
    thread_.join();
  }
  return std::map<int, Clock::time_point>(seen_.begin(), seen_.lower_bound(count));
}

int ScreenNumberWatcher::Read() {
  XImage* image = strip_->image;
  if (!XShmGetImage(strip_->display, DefaultRootWindow(strip_->display), image, 0, 0, AllPlanes)) {
    return -1;
  }
  const int blockWidth = kScreenWidth / kBlocks;
  int number = 0;
  for (int b = 0; b < kBlocks; ++b) {
    const unsigned long pixel = XGetPixel(image, b * blockWidth + blockWidth / 2, kStripHeight / 2);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    if (green > 200) {
      number |= 1 << b;
    } else if (green > 60) {
      return -1;  // grey: the picture is not on the screen
    }
  }
  return number;
}
