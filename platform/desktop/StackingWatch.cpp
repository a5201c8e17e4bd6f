#include "platform/desktop/StackingWatch.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <vector>

#include "platform/desktop/DisplayConnections.h"
#include "platform/desktop/XcbReply.h"
#include "platform/log/Log.h"

namespace platform::desktop {

namespace {

// A program that keeps raising its own windows over ours would otherwise have us raise ours as
// often: past this many raises a second the overlays wait for the next second.
constexpr int kMostRaisesASecond = 20;
// A window back above the overlays this soon after they were raised over it came back by itself;
// after a few such returns it is one that keeps itself on top.
constexpr std::chrono::milliseconds kComebackTime(1000);
constexpr int kMostComebacks = 3;

// While a window that may lock the screen shows beside the overlays, who holds the keyboard is
// asked this often: the overlays leave the screen soon after a locker takes it.
constexpr std::chrono::milliseconds kLockerProbe(200);

XcbReply<xcb_get_window_attributes_reply_t> Attributes(xcb_connection_t* connection, xcb_window_t window) {
  return TakeReply(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
}

bool Viewable(xcb_connection_t* connection, xcb_window_t window) {
  const auto attributes = Attributes(connection, window);
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

void RoundTrip(xcb_connection_t* connection) {
  TakeReply(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace

void StackingWatch::Run(const std::atomic<bool>& stop, int wake) {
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
  windows_.emplace(connection_, *screens.data);
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  if (auto tree = TakeReply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr))) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      Consider(children[i]);  // shown before the watch began
    }
  }
  bool restacked = true;
  while (!stop) {
    if (restacked) {
      restacked = !Check();  // a raise put off to the next second
      // XCB reads the events that come during the check's requests into its queue, where a poll
      // of the connection does not see them.
      if (ReadEvents() && !restacked) {
        restacked = true;
        continue;
      }
    }
    const Clock::time_point now = Clock::now();
    Clock::time_point until = Clock::time_point::max();
    if (restacked) {
      until = secondStart_ + std::chrono::seconds(1);
    }
    if (Probing()) {
      until = std::min(until, nextProbe_);
    }
    int wait = -1;
    if (until != Clock::time_point::max()) {
      wait = std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
    }
    pollfd ready[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake, POLLIN, 0}};
    if (::poll(ready, 2, wait) < 0 && errno != EINTR) {
      CLOG(ERROR) << "poll failed: " << errno;
      break;
    }
    uint64_t count = 0;
    if ((ready[1].revents & POLLIN) != 0 && ::read(wake, &count, sizeof count) > 0) {
      restacked = true;  // the list or the lock changed
    }
    restacked = ReadEvents() || restacked;
    if (Probing() && Clock::now() >= nextProbe_) {
      restacked = Probe() || restacked;
    }
    if (xcb_connection_has_error(connection_) != 0) {
      CLOG(ERROR) << "the X connection was lost: the overlays are no longer kept on top";
      break;
    }
  }
  windows_.reset();
  xcb_disconnect(connection_);
}

bool StackingWatch::ReadEvents() {
  bool restacked = false;
  while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
    auto event = TakeReply(raw);
    switch (event->response_type & 0x7f) {
      case XCB_MAP_NOTIFY:
        Consider(reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window);
        restacked = true;
        break;
      case XCB_REPARENT_NOTIFY:
      case XCB_CIRCULATE_NOTIFY:
        restacked = true;
        break;
      case XCB_CONFIGURE_NOTIFY: {
        // A window moved or resized (a pen that follows the phone), or raised where it already was,
        // keeps its neighbour below: no new stacking.
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
        if (configure->override_redirect && mayLock_.count(configure->window) == 0 &&
            windows_->CoversTheScreen(configure->x, configure->y, configure->width, configure->height)) {
          Consider(configure->window);  // now over the whole screen
        }
        auto known = below_.find(configure->window);
        if (known == below_.end() || known->second != configure->above_sibling) {
          windows_->Changed(configure->window);  // restacked: kept on top, or no longer
          // Its old neighbour above has a new one below now: two windows that take turns on top
          // each find their old neighbour below them every time.
          for (auto it = below_.begin(); it != below_.end();) {
            it = it->second == configure->window ? below_.erase(it) : std::next(it);
          }
          below_[configure->window] = configure->above_sibling;
          restacked = true;
        }
        break;
      }
      case XCB_UNMAP_NOTIFY:
        // A screen locker gone lets the overlays back.
        restacked = Forget(reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get())->window) || restacked;
        break;
      case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window;
        below_.erase(window);
        restacked = Forget(window) || restacked;
        break;
      }
      default:
        break;
    }
  }
  return restacked;
}

bool StackingWatch::Forget(xcb_window_t window) {
  raisedOver_.erase(window);
  comebacks_.erase(window);
  mayLock_.erase(window);
  windows_->Changed(window);
  std::lock_guard<std::mutex> guard(list_.lock);
  list_.lockers.erase(window);
  if (list_.leftAbove.erase(window) == 0) {
    return false;
  }
  CLOG(INFO) << "window 0x" << std::hex << window << ", left above the overlays, is gone";
  return true;
}

bool StackingWatch::Check() {
  std::set<xcb_window_t> listed;
  std::set<xcb_window_t> leftAbove;
  {
    std::lock_guard<std::mutex> guard(list_.lock);
    if (list_.sessionLocked || !list_.lockers.empty()) {
      HideForLock();
      return true;
    }
    listed = list_.windows;
  }
  ShowAfterLock();
  auto tree = TakeReply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) {
    return true;
  }
  {
    std::lock_guard<std::mutex> guard(list_.lock);
    leftAbove = list_.leftAbove;
  }
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_window_t> shown;  // bottom first
  int highestShown = -1;
  std::vector<xcb_window_t> over;  // other programs' windows above an overlay, to raise over
  int highestOver = -1;  // the highest of those, or of those they went over before
  xcb_window_t ceiling = XCB_NONE;  // the lowest window the overlays stay below
  int ceilingAt = -1;
  for (int i = 0; i < count; ++i) {
    const xcb_window_t window = children[i];
    const bool overlay = listed.count(window) != 0;
    bool kept = leftAbove.count(window) != 0;
    // Wherever it lies: a window manager never lets its raises past the overlays.
    const bool alwaysOnTop = !overlay && !kept && windows_->AlwaysOnTop(window);
    // Below the overlays, one they were raised over on top of a window they stay under keeps them
    // on top while it lies above that window.
    const bool wentOver = shown.empty() && ceiling != XCB_NONE && raisedOver_.count(window) != 0;
    if (!overlay && !kept && !alwaysOnTop && !wentOver && shown.empty()) {
      continue;  // below every overlay
    }
    const auto attributes = Attributes(connection_, window);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
      continue;
    }
    if (alwaysOnTop) {
      LeaveAbove(window, "kept always on top by the window manager");
      kept = true;
    }
    bool staysAbove = kept;
    if (overlay) {
      shown.push_back(window);
      highestShown = i;
    } else if (wentOver && !kept) {
      highestOver = i;
    } else if (!kept && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !windows_->Own(window) &&
               windows_->OnScreen(window)) {
      staysAbove = !MayRaiseOver(window, *attributes);
      if (!staysAbove) {
        over.push_back(window);
        highestOver = i;
      }
    }
    if (staysAbove && ceiling == XCB_NONE) {
      ceiling = window;
      ceilingAt = i;
    }
  }
  {
    std::lock_guard<std::mutex> guard(list_.lock);
    if (!list_.lockers.empty()) {
      HideForLock();  // a screen locker came up over them
      return true;
    }
  }
  // Just below the lowest window they stay under; but over a window of another program that lies
  // above that one, on top (one that keeps itself on top comes back above them by itself).
  const bool toTop = ceiling == XCB_NONE || highestOver > ceilingAt;
  if (over.empty() && (toTop || highestShown < ceilingAt)) {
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
    std::lock_guard<std::mutex> guard(list_.lock);
    for (xcb_window_t window : over) {
      if (list_.windows.count(window) != 0) {
        // An overlay made on another thread while this look ran, not another program's window: its
        // listing woke the watch, whose next look sees it listed.
        --raises_;
        return true;
      }
    }
    for (xcb_window_t overlay : shown) {
      if (list_.windows.count(overlay) == 0) {
        continue;
      }
      if (toTop) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, overlay, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      } else {
        // Bottom first, each just below the ceiling: their order among themselves stays.
        const uint32_t below[] = {ceiling, XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection_, overlay, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, below);
      }
    }
    RoundTrip(connection_);
  }
  raisedOver_.clear();
  raisedOver_.insert(over.begin(), over.end());
  lastRaise_ = now;
  if (raises_ == 1) {
    if (toTop) {
      CLOG(INFO) << shown.size() << " overlay(s) raised over " << over.size() << " window(s)";
    } else {
      CLOG(INFO) << shown.size() << " overlay(s) raised over " << over.size() << " window(s), below window 0x"
                 << std::hex << ceiling;
    }
  }
  return true;
}

void StackingWatch::HideForLock() {
  bool changed = false;
  for (xcb_window_t overlay : list_.windows) {
    if (list_.hidden.count(overlay) == 0 && Viewable(connection_, overlay)) {
      xcb_unmap_window(connection_, overlay);
      list_.hidden.insert(overlay);
      changed = true;
    }
  }
  if (changed) {
    RoundTrip(connection_);
    CLOG(INFO) << "the screen is locked: " << list_.hidden.size() << " overlay(s) off the screen";
  }
}

void StackingWatch::ShowAfterLock() {
  std::lock_guard<std::mutex> guard(list_.lock);
  if (list_.hidden.empty()) {
    return;
  }
  int shown = 0;
  for (xcb_window_t overlay : list_.hidden) {
    if (list_.windows.count(overlay) != 0) {
      xcb_map_window(connection_, overlay);  // in its old place in the stack: their order stays
      ++shown;
    }
  }
  list_.hidden.clear();
  RoundTrip(connection_);
  CLOG(INFO) << "the screen is unlocked: " << shown << " overlay(s) back on the screen";
}

bool StackingWatch::MayRaiseOver(xcb_window_t window, const xcb_get_window_attributes_reply_t& attributes) {
  const char* why = nullptr;
  if (windows_->MayLock(window, attributes) && windows_->KeyboardHeldElsewhere()) {
    why = "a screen locker";
    std::lock_guard<std::mutex> guard(list_.lock);
    list_.lockers.insert(window);
  } else if (raisedOver_.count(window) != 0 && Clock::now() - lastRaise_ < kComebackTime) {
    if (++comebacks_[window] >= kMostComebacks) {
      why = "a window that keeps itself on top";
    }
  } else {
    comebacks_.erase(window);
  }
  if (why == nullptr) {
    return true;
  }
  comebacks_.erase(window);
  LeaveAbove(window, why);
  return false;
}

void StackingWatch::LeaveAbove(xcb_window_t window, const char* why) {
  CLOG(INFO) << "window 0x" << std::hex << window << " is " << why << ": the overlays stay below it";
  std::lock_guard<std::mutex> guard(list_.lock);
  list_.leftAbove.insert(window);
}

void StackingWatch::Consider(xcb_window_t window) {
  {
    std::lock_guard<std::mutex> guard(list_.lock);
    if (list_.windows.count(window) != 0) {
      return;  // an overlay
    }
  }
  const auto attributes = Attributes(connection_, window);
  if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && windows_->MayLock(window, *attributes) &&
      !windows_->Own(window)) {
    if (mayLock_.insert(window).second && mayLock_.size() == 1) {
      nextProbe_ = Clock::now();
    }
  } else {
    mayLock_.erase(window);
  }
}

bool StackingWatch::Probing() {
  if (mayLock_.empty()) {
    return false;
  }
  std::lock_guard<std::mutex> guard(list_.lock);
  return !list_.windows.empty() && !list_.sessionLocked && list_.lockers.empty();
}

bool StackingWatch::Probe() {
  nextProbe_ = Clock::now() + kLockerProbe;
  if (!windows_->KeyboardHeldElsewhere()) {
    return false;
  }
  std::lock_guard<std::mutex> guard(list_.lock);
  for (xcb_window_t window : mayLock_) {
    CLOG(INFO) << "window 0x" << std::hex << window << " is a screen locker: the overlays leave the screen";
    list_.lockers.insert(window);
    list_.leftAbove.insert(window);
  }
  return true;
}

}  // namespace platform::desktop
