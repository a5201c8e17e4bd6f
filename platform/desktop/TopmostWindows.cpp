#include "platform/desktop/TopmostWindows.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/desktop/StackingWatch.h"
#include "platform/log/Log.h"

namespace platform::desktop {

namespace {

// One run of the watching thread, from the first overlay listed to the last one removed.
struct Session {
  std::atomic<bool> stop{false};
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::thread thread;

  ~Session() {
    if (wake >= 0) {
      ::close(wake);
    }
  }
  void Wake() const {
    const uint64_t one = 1;
    if (::write(wake, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
      CLOG(WARNING) << "the stacking watch was not woken";
    }
  }
};

class Keeper {
 public:
  static Keeper& Instance() {
    static Keeper keeper;
    return keeper;
  }

  // A program that ends with an overlay still shown ends the watch too.
  ~Keeper() { Stop(true); }

  void Add(xcb_window_t window) {
    std::lock_guard<std::mutex> guard(list_.lock);
    list_.windows.insert(window);
    if (!session_) {
      session_ = std::make_shared<Session>();
      session_->thread = std::thread([this, session = session_] { StackingWatch(list_).Run(session->stop, session->wake); });
    }
    session_->Wake();
  }

  void Remove(xcb_window_t window) {
    bool last = false;
    {
      std::lock_guard<std::mutex> guard(list_.lock);
      list_.hidden.erase(window);
      last = list_.windows.erase(window) != 0 && list_.windows.empty();
    }
    if (last) {
      Stop(false);
    }
  }

  void SetSessionLocked(bool locked) {
    std::lock_guard<std::mutex> guard(list_.lock);
    if (locked == list_.sessionLocked) {
      return;
    }
    list_.sessionLocked = locked;
    CLOG(INFO) << "the session " << (locked ? "locked: the overlays leave the screen" : "unlocked");
    if (session_) {
      session_->Wake();
    }
  }

  bool OffScreen() {
    std::lock_guard<std::mutex> guard(list_.lock);
    return list_.sessionLocked || !list_.lockers.empty();
  }

  bool LeavesAbove(xcb_window_t window) {
    std::lock_guard<std::mutex> guard(list_.lock);
    return list_.sessionLocked || !list_.lockers.empty() || list_.leftAbove.count(window) != 0;
  }

 private:
  void Stop(bool always) {
    std::shared_ptr<Session> ending;
    {
      std::lock_guard<std::mutex> guard(list_.lock);
      if (!always && !list_.windows.empty()) {
        return;  // listed again meanwhile
      }
      list_.windows.clear();
      list_.hidden.clear();
      list_.leftAbove.clear();  // what the next watch finds is judged anew
      list_.lockers.clear();
      ending.swap(session_);
    }
    if (ending) {
      ending->stop = true;
      ending->Wake();
      ending->thread.join();
    }
  }

  TopmostList list_;
  std::shared_ptr<Session> session_;
};

}  // namespace

void TopmostWindows::Add(uintptr_t window) {
  if (window != 0) {
    Keeper::Instance().Add(static_cast<xcb_window_t>(window));
  }
}

void TopmostWindows::Remove(uintptr_t window) { Keeper::Instance().Remove(static_cast<xcb_window_t>(window)); }

void TopmostWindows::SetSessionLocked(bool locked) { Keeper::Instance().SetSessionLocked(locked); }

bool TopmostWindows::OffScreen() { return Keeper::Instance().OffScreen(); }

bool TopmostWindows::LeavesAbove(uintptr_t window) {
  return Keeper::Instance().LeavesAbove(static_cast<xcb_window_t>(window));
}

}  // namespace platform::desktop
