#include "presenter/overlays/WindowLoop.h"

#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <condition_variable>
#include <vector>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

struct WindowLoop::SendState {
  std::mutex lock;
  std::condition_variable condition;
  bool finished = false;
  bool ran = false;

  void Finish(bool didRun) {
    std::lock_guard<std::mutex> guard(lock);
    finished = true;
    ran = didRun;
    condition.notify_all();
  }
};

std::shared_ptr<WindowLoop> WindowLoop::Open() {
  // The windows on the loop's connection may set their input shape.
  Display* display = platform::desktop::DisplayConnections::Open([](Display* d) {
    int eventBase = 0;
    int errorBase = 0;
    XShapeQueryExtension(d, &eventBase, &errorBase);
  });
  if (display == nullptr) {
    CLOG(WARNING) << "cannot open the display";
    return nullptr;
  }
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    CLOG(WARNING) << "no eventfd";
    platform::desktop::DisplayConnections::Close(display);
    return nullptr;
  }
  return std::shared_ptr<WindowLoop>(new WindowLoop(display, wake));
}

WindowLoop::WindowLoop(Display* display, int wake)
    : display_(display), wake_(wake), thread_(std::this_thread::get_id()) {}

WindowLoop::~WindowLoop() {
  Close();
  platform::desktop::DisplayConnections::Close(display_);
  ::close(wake_);
}

bool WindowLoop::Enqueue(Item item) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (closed_) {
      if (!std::exchange(dropSaid_, true)) {
        CLOG(WARNING) << "the window loop has ended; what is sent to it from now on is dropped";
      }
      return false;
    }
    items_.push_back(std::move(item));
  }
  const uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) {
    // The counter is full only when the loop sleeps with it readable: it wakes anyway.
  }
  return true;
}

bool WindowLoop::Post(std::function<void()> task) {
  return Enqueue(Item{std::move(task), nullptr});
}

bool WindowLoop::Send(std::function<void()> task) {
  if (IsLoopThread()) {
    task();
    return true;
  }
  auto state = std::make_shared<SendState>();
  if (!Enqueue(Item{std::move(task), state})) {
    return false;
  }
  std::unique_lock<std::mutex> guard(state->lock);
  if (!state->condition.wait_for(guard, kSendLimit, [&] { return state->finished; })) {
    CLOG(WARNING) << "the window thread did not answer within " << kSendLimit.count() << " ms";
    return false;
  }
  return state->ran;
}

void WindowLoop::AddWindow(Window window, std::function<void(XEvent&)> handler) {
  windows_[window] = std::move(handler);
}

void WindowLoop::RemoveWindow(Window window) {
  windows_.erase(window);
  timers_.erase(timers_.lower_bound({window, 0}), timers_.upper_bound({window, ~0u}));
}

void WindowLoop::SetTimer(Window window, unsigned id, std::chrono::milliseconds period, std::function<void()> tick) {
  timers_[{window, id}] = Timer{period, std::chrono::steady_clock::now() + period, std::move(tick)};
}

void WindowLoop::KillTimer(Window window, unsigned id) { timers_.erase({window, id}); }

void WindowLoop::RunTimers() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::pair<Window, unsigned>> due;
  for (auto& [key, timer] : timers_) {
    if (timer.due <= now) {
      // A loop that fell behind ticks once and keeps its rhythm from now.
      timer.due = std::max(timer.due + timer.period, now);
      due.push_back(key);
    }
  }
  for (const auto& key : due) {
    const auto found = timers_.find(key);  // an earlier tick may have killed it
    if (found != timers_.end()) {
      auto tick = found->second.tick;
      tick();
    }
  }
}

int WindowLoop::PollTimeout() const {
  if (timers_.empty()) {
    return -1;
  }
  auto next = timers_.begin()->second.due;
  for (const auto& entry : timers_) {
    next = std::min(next, entry.second.due);
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void WindowLoop::RunTasks() {
  std::deque<Item> items;
  {
    std::lock_guard<std::mutex> guard(lock_);
    items.swap(items_);
  }
  for (Item& item : items) {
    item.task();
    if (item.state) {
      item.state->Finish(true);
    }
  }
}

void WindowLoop::Route(XEvent& event) {
  const auto found = windows_.find(event.xany.window);
  if (found != windows_.end()) {
    auto handler = found->second;  // the handler may remove its own window
    handler(event);
  }
}

void WindowLoop::Run() {
  quit_ = false;
  while (!quit_) {
    RunTasks();
    RunTimers();
    while (!quit_ && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      Route(event);
    }
    if (quit_) {
      break;
    }
    pollfd ready[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(ready, 2, PollTimeout()) < 0) {
      continue;
    }
    if ((ready[0].revents & (POLLERR | POLLHUP)) != 0) {
      CLOG(ERROR) << "the X connection was lost";
      break;
    }
    uint64_t count = 0;
    if ((ready[1].revents & POLLIN) != 0 && ::read(wake_, &count, sizeof count) < 0) {
      continue;
    }
  }
}

void WindowLoop::Close() {
  std::deque<Item> items;
  {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
    items.swap(items_);
  }
  for (Item& item : items) {
    if (item.state) {
      item.state->Finish(false);
    }
  }
}
