#include "platform/automation/EventConnectionPoint.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

EventConnectionPoint::EventConnectionPoint(std::string iid)
    : iid_(std::move(iid)), delivery_([this] { Deliver(); }) {}

EventConnectionPoint::~EventConnectionPoint() { Stop(); }

int32_t EventConnectionPoint::FindConnectionPoint(const std::string& iid,
                                                  std::shared_ptr<ConnectionPoint>* out) {
  out->reset();
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return hresult::kDisconnected;
  if (iid != iid_) return hresult::kNoConnection;
  *out = shared_from_this();
  return hresult::kOk;
}

int32_t EventConnectionPoint::Advise(DispatchPtr sink, uint32_t* cookie) {
  *cookie = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return hresult::kDisconnected;
  if (!sink) return hresult::kPointer;
  *cookie = nextCookie_++;
  sinks_[*cookie] = std::move(sink);
  return hresult::kOk;
}

int32_t EventConnectionPoint::Unadvise(uint32_t cookie) {
  DispatchPtr released;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return hresult::kDisconnected;
  auto it = sinks_.find(cookie);
  if (it == sinks_.end()) return hresult::kNoConnection;
  released = std::move(it->second);
  sinks_.erase(it);
  return hresult::kOk;
}

void EventConnectionPoint::Fire(int32_t dispid) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    Event event{dispid, {}};
    for (auto& entry : sinks_) event.sinks.push_back(entry.second);
    queue_.push_back(std::move(event));
  }
  wake_.notify_one();
}

void EventConnectionPoint::Stop() {
  std::map<uint32_t, DispatchPtr> released;
  std::deque<Event> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    released.swap(sinks_);
    dropped.swap(queue_);
  }
  wake_.notify_all();
  delivered_.notify_all();
  if (!delivery_.joinable()) return;
  // A sink may let go of the last reference while it takes an event.
  if (std::this_thread::get_id() == delivery_.get_id()) {
    delivery_.detach();
  } else {
    delivery_.join();
  }
}

size_t EventConnectionPoint::SinkCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sinks_.size();
}

void EventConnectionPoint::WaitUntilDelivered() {
  std::unique_lock<std::mutex> lock(mutex_);
  delivered_.wait(lock, [this] { return stopped_ || (queue_.empty() && !delivering_); });
}

void EventConnectionPoint::Deliver() {
  for (;;) {
    Event event;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      delivering_ = false;
      if (queue_.empty()) delivered_.notify_all();
      wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
      if (stopped_) return;
      event = std::move(queue_.front());
      queue_.pop_front();
      delivering_ = true;
    }
    for (const DispatchPtr& sink : event.sinks) {
      try {
        sink->Invoke(event.dispid, InvokeKind::kCall, {Variant()});
      } catch (const AutomationError&) {
        // A sink that cannot take the event does not keep the others from it.
      }
    }
  }
}

}  // namespace platform::automation
