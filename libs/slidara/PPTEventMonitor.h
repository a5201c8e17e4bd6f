#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "libs/slidara/AbstractPPTCallbackInterface.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Dispatch.h"

namespace platform::automation {
class ConnectionPoint;
}
class PPTEventsHandler;

// One context's binding to the presentation application: the application object, the event
// connection, the slide-show status the events keep, and the callbacks that get the events.
// Exports use it under the library's global lock; the event slots run on the event delivery
// thread without it. Every export keeps its own reference to the application object, so a reset
// on the event thread never pulls it from under a running call.
class PPTEventMonitor : public AbstractPPTCallbackInterface {
 public:
  PPTEventMonitor();
  ~PPTEventMonitor() override;
  PPTEventMonitor(const PPTEventMonitor&) = delete;
  PPTEventMonitor& operator=(const PPTEventMonitor&) = delete;

  // The bound application object (binding it when unbound), or null when it cannot be bound.
  platform::automation::DispatchPtr GetApplication(bool startEvents);
  // Stops the events and lets go of the application: the next call binds afresh.
  void ResetApplication();
  // 1 running, 2 not running, -2 no application or no presentation open. A failed call throws
  // its automation error to the export, which answers -3: a busy application is not taken for
  // one without a show.
  int GetSlideShowStatus();
  // Logs an automation failure and returns its status code; a stale object drops the binding.
  int HandleCException(const platform::automation::AutomationError& error);

  void AddCallback(const std::weak_ptr<AbstractPPTCallbackInterface>& callback);
  void RemoveCallback(const std::weak_ptr<AbstractPPTCallbackInterface>& callback);

  // 0 started (or a handled failure), -1 no application, 4 no connection-point container,
  // 5 no application-events connection point.
  int StartPPTEventMonitor();
  void StopPPTEventMonitor();

  // A show is about to be started on the connection made last: an end that an earlier connection
  // delivers from now on was fired before it, for a show before it.
  void NoteShowStart();

  void OnReservedHook() override {}
  void OnSlideShowBegin() override;
  void OnSlideShowNextSlide() override;
  void OnSlideShowEnd() override;
  // The end as the sink of the connection numbered `connection` delivers it: passed over when it
  // comes from a connection older than the last show's start.
  void OnSlideShowEndFrom(uint64_t connection);

 private:
  using Callbacks = std::set<std::weak_ptr<AbstractPPTCallbackInterface>,
                             std::owner_less<std::weak_ptr<AbstractPPTCallbackInterface>>>;

  // Calls the event on every registered object that still lives, outside the set's lock.
  void NotifyCallbacks(void (AbstractPPTCallbackInterface::*event)());

  std::shared_ptr<platform::automation::ConnectionPoint> m_pConnectionPoint;
  std::mutex callbacksMutex_;
  Callbacks callbacks_;
  std::shared_ptr<PPTEventsHandler> sink_;  // the connection made last
  // Every connection's sink that may still forward an event (the application's queue holds them).
  std::vector<std::weak_ptr<PPTEventsHandler>> sinks_;
  std::mutex applicationMutex_;  // guards the application, the connection point and the sinks
  platform::automation::DispatchPtr application_;
  uint64_t connections_ = 0;  // numbers the connections; under the start lock
  std::atomic<uint64_t> showStartConnection_{0};
  std::atomic<int> slideShowStatus_{0};
  std::atomic<bool> advised_{false};
};
