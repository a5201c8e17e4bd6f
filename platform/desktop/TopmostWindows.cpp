#include "platform/desktop/TopmostWindows.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

namespace platform::desktop {

namespace {

using Clock = std::chrono::steady_clock;

// A program that keeps raising its own window over ours would otherwise have us raise ours as
// often: past this many raises a second the overlays wait for the next second.
constexpr int kMostRaisesASecond = 20;

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Take(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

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

// XCB rather than Xlib: a request about a window that has just gone comes back as an error value
// here, where Xlib would hand it to the process-wide error handler.
class Watch {
 public:
  Watch(std::mutex& lock, const std::set<xcb_window_t>& windows) : lock_(lock), windows_(windows) {}

  void Run(const Session& session) {
    int screenNumber = 0;
    DisplayConnections::Alone([&] { connection_ = xcb_connect(nullptr, &screenNumber); });
    if (xcb_connection_has_error(connection_) != 0) {
      CLOG(ERROR) << "no X display: the overlays are not kept on top";
      xcb_disconnect(connection_);
      return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
      xcb_screen_next(&screens);
    }
    root_ = screens.data->root;
    ownPid_ = static_cast<uint32_t>(::getpid());
    pidAtom_ = Atom("_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    bool restacked = true;
    while (!session.stop) {
      if (restacked) {
        restacked = !Check();  // a raise put off to the next second
      }
      int wait = -1;
      if (restacked) {
        const auto left = secondStart_ + std::chrono::seconds(1) - Clock::now();
        wait = std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
      }
      pollfd ready[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {session.wake, POLLIN, 0}};
      if (::poll(ready, 2, wait) < 0 && errno != EINTR) {
        CLOG(ERROR) << "poll failed: " << errno;
        break;
      }
      uint64_t count = 0;
      if ((ready[1].revents & POLLIN) != 0 && ::read(session.wake, &count, sizeof count) > 0) {
        restacked = true;  // the list changed
      }
      restacked = ReadEvents() || restacked;
      if (xcb_connection_has_error(connection_) != 0) {
        CLOG(ERROR) << "the X connection was lost: the overlays are no longer kept on top";
        break;
      }
    }
    xcb_disconnect(connection_);
  }

 private:
  // Whether an event changed which window lies above which.
  bool ReadEvents() {
    bool restacked = false;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
      auto event = Take(raw);
      switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
          restacked = true;
          break;
        case XCB_CONFIGURE_NOTIFY: {
          // A window moved or resized keeps its neighbour below: no new stacking.
          const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
          auto known = below_.find(configure->window);
          if (known == below_.end() || known->second != configure->above_sibling) {
            below_[configure->window] = configure->above_sibling;
            restacked = true;
          }
          break;
        }
        case XCB_DESTROY_NOTIFY:
          below_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window);
          break;
        default:
          break;
      }
    }
    return restacked;
  }

  // Raises the shown overlays when another program's shown window lies above one of them; false
  // when that raise must wait for the next second.
  bool Check() {
    auto tree = Take(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) {
      return true;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::set<xcb_window_t> listed;
    {
      std::lock_guard<std::mutex> guard(lock_);
      listed = windows_;
    }
    std::vector<xcb_window_t> shown;  // bottom first
    xcb_window_t over = XCB_NONE;
    for (int i = 0; i < count; ++i) {
      const bool overlay = listed.count(children[i]) != 0;
      if (!overlay && shown.empty()) {
        continue;  // below every overlay
      }
      const auto attributes = Attributes(children[i]);
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        continue;
      }
      if (overlay) {
        shown.push_back(children[i]);
      } else if (over == XCB_NONE && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !OwnWindow(children[i])) {
        over = children[i];
      }
    }
    if (over == XCB_NONE) {
      return true;
    }
    const Clock::time_point now = Clock::now();
    if (now - secondStart_ >= std::chrono::seconds(1)) {
      secondStart_ = now;
      raises_ = 0;
    }
    if (raises_ >= kMostRaisesASecond) {
      return false;
    }
    ++raises_;
    {
      // Under the lock: a window removed from the list is never raised after Remove returned.
      std::lock_guard<std::mutex> guard(lock_);
      const uint32_t above = XCB_STACK_MODE_ABOVE;
      for (xcb_window_t overlay : shown) {
        if (windows_.count(overlay) != 0) {
          xcb_configure_window(connection_, overlay, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
      }
      Take(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));  // a round trip
    }
    if (raises_ == 1) {
      CLOG(INFO) << shown.size() << " overlay(s) raised over window 0x" << std::hex << over;
    }
    return true;
  }

  ReplyPtr<xcb_get_window_attributes_reply_t> Attributes(xcb_window_t window) {
    return Take(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
  }

  // Whether this process made the window, or the client window a window manager's frame holds.
  bool OwnWindow(xcb_window_t window) {
    if (const auto pid = Pid(window)) {
      return *pid == ownPid_;
    }
    auto tree = Take(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree) {
      return false;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      if (const auto pid = Pid(children[i])) {
        return *pid == ownPid_;
      }
    }
    return false;
  }

  std::optional<uint32_t> Pid(xcb_window_t window) {
    auto reply = Take(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
      return std::nullopt;
    }
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  }

  xcb_atom_t Atom(const char* name) {
    auto reply = Take(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  std::mutex& lock_;
  const std::set<xcb_window_t>& windows_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
  uint32_t ownPid_ = 0;
  // Each window's neighbour below it, as the last ConfigureNotify told it.
  std::map<xcb_window_t, xcb_window_t> below_;
  Clock::time_point secondStart_;
  int raises_ = 0;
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
    std::lock_guard<std::mutex> guard(lock_);
    windows_.insert(window);
    if (!session_) {
      session_ = std::make_shared<Session>();
      session_->thread = std::thread([this, session = session_] { Watch(lock_, windows_).Run(*session); });
    }
    session_->Wake();
  }

  void Remove(xcb_window_t window) {
    bool last = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      last = windows_.erase(window) != 0 && windows_.empty();
    }
    if (last) {
      Stop(false);
    }
  }

 private:
  void Stop(bool always) {
    std::shared_ptr<Session> ending;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!always && !windows_.empty()) {
        return;  // listed again meanwhile
      }
      windows_.clear();
      ending.swap(session_);
    }
    if (ending) {
      ending->stop = true;
      ending->Wake();
      ending->thread.join();
    }
  }

  std::mutex lock_;
  std::set<xcb_window_t> windows_;
  std::shared_ptr<Session> session_;
};

}  // namespace

void TopmostWindows::Add(uintptr_t window) {
  if (window != 0) {
    Keeper::Instance().Add(static_cast<xcb_window_t>(window));
  }
}

void TopmostWindows::Remove(uintptr_t window) { Keeper::Instance().Remove(static_cast<xcb_window_t>(window)); }

}  // namespace platform::desktop
