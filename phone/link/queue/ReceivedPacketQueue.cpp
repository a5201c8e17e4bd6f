#include "phone/link/queue/ReceivedPacketQueue.h"

#include <utility>

#include "platform/log/Log.h"

namespace {

bool IsText(const ReceivedPacket& entry) {
  return entry.length > 0 && entry.data[0] == CommandPacket::kJsonCommand;
}

bool IsDatagram(const ReceivedPacket& entry) { return entry.connection == CommandPacket::kDatagram; }

// One packet of `sender` fewer in a count by sender that leaves out senders with none.
void Uncount(std::unordered_map<Ipv4Address, std::size_t>& bySender, Ipv4Address sender) {
  const auto found = bySender.find(sender);
  if (found != bySender.end() && --found->second == 0) {
    bySender.erase(found);
  }
}

}  // namespace

ReceivedPacketQueue::ReceivedPacketQueue(std::size_t limit, std::size_t othersLimit)
    : othersLimit_(othersLimit),
      phone_(Entries::capacity_type(limit, 0)),
      phoneDatagrams_(Entries::capacity_type(limit, 0)),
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
  return PushPhones(entry, lock, wasDropped);
}

bool ReceivedPacketQueue::PushPhones(ReceivedPacket& entry, std::unique_lock<std::mutex>& lock, bool& dropped) {
  const bool datagram = IsDatagram(entry);
  const bool datagramText = datagram && IsText(entry);
  const auto textsUsed = [this, datagramText] { return datagramText && datagramTexts_ >= kDatagramTextLimit; };
  // A TCP packet waits behind the phone's own earlier TCP packets where they still wait.
  const bool follows = !datagram && othersTcpBySender_.count(entry.peerIp) > 0;
  Entries& queue = follows ? others_ : datagram ? phoneDatagrams_ : phone_;
  if (!textsUsed()) {
    changed_.wait(lock, [this, &queue] { return stopped_ || !queue.full(); });
    if (stopped_) {
      return false;
    }
  }
  if (textsUsed()) {
    uint64_t skipped = 0;
    if (datagramDropLog_.Admit(skipped)) {
      CLOG(WARNING) << "dropped a JSON datagram from " << entry.peerIp << ": " << kDatagramTextLimit
                    << " of the phone's wait already (" << skipped << " such lines left out before)";
    }
    dropped = true;
    return true;
  }
  if (follows) {
    ++othersBySender_[entry.peerIp];
    ++othersTcpBySender_[entry.peerIp];
  }
  datagramTexts_ += datagramText ? 1 : 0;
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
  if (!IsDatagram(entry)) {
    ++othersTcpBySender_[entry.peerIp];
  }
  others_.push_back(std::move(entry));
  return true;
}

void ReceivedPacketQueue::TakeFront(Entries& lane, ReceivedPacket& out) {
  out = std::move(lane.front());
  lane.pop_front();
  if (&lane == &phoneDatagrams_) {
    datagramTexts_ -= IsText(out) ? 1 : 0;
  } else if (&lane == &others_) {
    Uncount(othersBySender_, out.peerIp);
    if (!IsDatagram(out)) {
      Uncount(othersTcpBySender_, out.peerIp);
    }
  }
}

bool ReceivedPacketQueue::Pop(ReceivedPacket& out, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto empty = [this] { return phone_.empty() && phoneDatagrams_.empty() && others_.empty(); };
  while (!stopped_ && empty() && wait) {
    changed_.wait(lock);
  }
  if (stopped_ || empty()) {
    return false;
  }
  TakeFront(!phone_.empty() ? phone_ : !phoneDatagrams_.empty() ? phoneDatagrams_ : others_, out);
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
  return phone_.size() + phoneDatagrams_.size() + others_.size();
}
