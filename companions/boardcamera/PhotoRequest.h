#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "core/notify/CountDownLatch.h"

// One photo asked of the next suitable preview frame. The caller posts it and waits; the frame
// callback takes it (requested 1 -> 2), serves it and counts the latch down with the outcome set.
// A caller whose wait runs out withdraws it (1 -> 0) unless the callback has taken it already; then
// it waits for that frame's outcome, so a request is never left half-served for the next call.
struct PhotoRequest {
  explicit PhotoRequest(std::wstring target) : path(std::move(target)) {}

  const std::wstring path;
  std::atomic<int> requested{1};
  std::atomic<bool> wrongFrameLogged{false};
  bool succeeded = false;  // written before the latch counts down
  CountDownLatch latch{1};
};

// The one pending request of a kind: posted by the taking call, read by the frame callback.
class PhotoRequestSlot {
 public:
  // Posts a request for `path` and waits up to `limitMs` for its outcome; false when the wait ran
  // out before a frame took it or when serving it failed.
  bool RequestAndWait(const std::wstring& path, long limitMs);
  // The request if it is still standing, without taking it.
  std::shared_ptr<PhotoRequest> Pending() const;
  // Takes the standing request for this frame; null when there is none.
  std::shared_ptr<PhotoRequest> Take();
  // Ends a taken request with its outcome.
  static void Finish(PhotoRequest& request, bool succeeded);

 private:
  std::shared_ptr<PhotoRequest> current_;
};
