#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/ConnectionPointContainer.h"
#include "platform/automation/Dispatch.h"

namespace platform::automation {

// The application events of one server instance: sinks advise from any thread; Fire (on the
// server thread) queues the event, and a delivery thread of its own calls every sink that was
// advised when it fired, holding no lock of the server or of the client while it calls.
class EventConnectionPoint : public ConnectionPointContainer,
                             public ConnectionPoint,
                             public std::enable_shared_from_this<EventConnectionPoint> {
 public:
  explicit EventConnectionPoint(std::string iid);
  ~EventConnectionPoint() override;

  int32_t FindConnectionPoint(const std::string& iid, std::shared_ptr<ConnectionPoint>* out) override;
  int32_t Advise(DispatchPtr sink, uint32_t* cookie) override;
  int32_t Unadvise(uint32_t cookie) override;

  void Fire(int32_t dispid);

  // The server has gone: queued events are dropped and the point refuses every request.
  void Stop();

  size_t SinkCount() const;
  // Returns once every event fired so far has reached its sinks.
  void WaitUntilDelivered();

 private:
  struct Event {
    int32_t dispid;
    std::vector<DispatchPtr> sinks;
  };

  void Deliver();

  const std::string iid_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable delivered_;
  std::map<uint32_t, DispatchPtr> sinks_;
  uint32_t nextCookie_ = 1;
  std::deque<Event> queue_;
  bool stopped_ = false;
  bool delivering_ = false;
  std::thread delivery_;
};

}  // namespace platform::automation
