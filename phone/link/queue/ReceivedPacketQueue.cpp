#include "phone/link/queue/ReceivedPacketQueue.h"

#include <utility>

#include "platform/log/Log.h"

ReceivedPacketQueue::ReceivedPacketQueue(std::size_t limit, std::size_t othersLimit)
    : othersLimit_(othersLimit),
      phone_(Entries::capacity_type(limit, 0)),
      // Room for the phone's packets that follow its own into this lane, beside the strangers'.
      others_(Entries::capacity_type(othersLimit + limit, 0)) {}

void ReceivedPacketQueue::SortBy(Sorter sorter) { sorter_ = std::move(sorter); }

bool ReceivedPacketQueue::Push(ReceivedPacket entry, bool* dropped) {
  const PacketLane lane = sorter_ ? sorter_(entry) : PacketLane::kPhone;
  bool ignored = false;
  bool& wasDropped = dropped != nullptr ? *dropped : ignored;
  wasDropped = lane == PacketLane::kDropped;
  if (wasDropped) {
    return true;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopped_) {
    return false;
  }
  if (lane == PacketLane::kOthers) {
    wasDropped = !PushOther(entry);
    if (!wasDropped) {
      lock.unlock();
      changed_.notify_all();
    }
    return true;
  }
  // The phone's packet waits for room: behind its own earlier ones where they still wait.
  const bool follows = othersBySender_.count(entry.peerIp) > 0;
  Entries& queue = follows ? others_ : phone_;
  changed_.wait(lock, [this, &queue] { return stopped_ || !queue.full(); });
  if (stopped_) {
    return false;
  }
  if (follows) {
    ++othersBySender_[entry.peerIp];
  }
  queue.push_back(std::move(entry));
  // Woken after the lock is let go, a worker need not wait for it at once.
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool ReceivedPacketQueue::PushOther(ReceivedPacket& entry) {
  const auto sender = othersBySender_.find(entry.peerIp);
  const bool shareUsed = sender != othersBySender_.end() && sender->second >= kShareOfOne;
  if (shareUsed || others_.size() >= othersLimit_) {
    uint64_t skipped = 0;
    if (dropLog_.Admit(skipped)) {
      CLOG(WARNING) << "dropped a packet from " << entry.peerIp << ": "
                    << (shareUsed ? kShareOfOne : othersLimit_)
                    << (shareUsed ? " of its packets wait" : " packets of senders not logged in wait")
                    << " already (" << skipped << " such lines left out before)";
    }
    return false;
  }
  ++othersBySender_[entry.peerIp];
  others_.push_back(std::move(entry));
  return true;
}

bool ReceivedPacketQueue::Pop(ReceivedPacket& out, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopped_ && phone_.empty() && others_.empty() && wait) {
    changed_.wait(lock);
  }
  if (stopped_ || (phone_.empty() && others_.empty())) {
    return false;
  }
  if (!phone_.empty()) {
    out = std::move(phone_.front());
    phone_.pop_front();
  } else {
    out = std::move(others_.front());
    others_.pop_front();
    const auto sender = othersBySender_.find(out.peerIp);
    if (--sender->second == 0) {
      othersBySender_.erase(sender);
    }
  }
  // Producers and consumers share one condition variable: wake them all, so that a waiting
  // producer is never left behind a woken consumer.
  changed_.notify_all();
  return true;
}

void ReceivedPacketQueue::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

std::size_t ReceivedPacketQueue::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return phone_.size() + others_.size();
}
