#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>

#include "platform/automation/Dispatch.h"

class PPTEventMonitor;

// The sink of the application's slide-show events: forwards begin, next slide and end to its
// monitor. Called on the event delivery thread; SetMonitor (any thread) waits for an event that
// is being forwarded, so a monitor that detaches itself is never called afterwards.
class PPTEventsHandler : public platform::automation::Dispatch {
 public:
  platform::automation::Variant Invoke(int32_t dispid, platform::automation::InvokeKind kind,
                                       const std::vector<platform::automation::Variant>& args) override;

  void SetMonitor(PPTEventMonitor* monitor);
  uint32_t cookie() const { return cookie_; }
  void set_cookie(uint32_t cookie) { cookie_ = cookie; }

 private:
  std::shared_mutex mutex_;
  PPTEventMonitor* monitor_ = nullptr;
  std::atomic<uint32_t> cookie_{0};
};
