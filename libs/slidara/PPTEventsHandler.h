#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>

#include "platform/automation/Dispatch.h"

class PPTEventMonitor;

// The sink of one event connection of the application: forwards its slide-show begin, next slide
// and end to its monitor, the end with the connection's number. Called on the event delivery
// thread; SetMonitor (any thread) waits for an event that is being forwarded, so a monitor that
// detaches itself is never called afterwards.
class PPTEventsHandler : public platform::automation::Dispatch {
 public:
  explicit PPTEventsHandler(uint64_t connection) : connection_(connection) {}

  platform::automation::Variant Invoke(int32_t dispid, platform::automation::InvokeKind kind,
                                       const std::vector<platform::automation::Variant>& args) override;

  void SetMonitor(PPTEventMonitor* monitor);
  uint64_t connection() const { return connection_; }
  uint32_t cookie() const { return cookie_; }
  void set_cookie(uint32_t cookie) { cookie_ = cookie; }

 private:
  const uint64_t connection_;
  std::shared_mutex mutex_;
  PPTEventMonitor* monitor_ = nullptr;
  std::atomic<uint32_t> cookie_{0};
};
