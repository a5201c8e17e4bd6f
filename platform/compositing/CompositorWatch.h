#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace platform::compositing {

// Whether a compositing manager draws the default screen (a client owns its _NET_WM_CM_S<screen>
// selection), so that per-pixel alpha blends with what lies below. The object follows the owner's
// appearance and loss (XFixes selection events) on a connection and thread of its own, from its
// construction to its destruction; construct and destroy it on one thread, ask from any.
class CompositorWatch {
 public:
  // Called on the watch's thread after each change, with the new state.
  using Listener = std::function<void(bool composited)>;

  explicit CompositorWatch(Listener listener);
  ~CompositorWatch();
  CompositorWatch(const CompositorWatch&) = delete;
  CompositorWatch& operator=(const CompositorWatch&) = delete;

  // The state at construction, then after each change seen.
  bool Composited() const { return composited_; }

  // One look, on a connection of its own; false without a display.
  static bool CompositedNow();

 private:
  void Follow(void* display, unsigned long selection);

  Listener listener_;
  std::atomic<bool> composited_{false};
  int wake_ = -1;
  std::thread thread_;
};

}  // namespace platform::compositing
