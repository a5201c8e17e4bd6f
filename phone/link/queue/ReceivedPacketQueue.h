#pragma once

#include <boost/circular_buffer.hpp>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "phone/link/queue/ReceivedPacket.h"
#include "platform/log/LogRateLimit.h"

// The bounded queue between the command servers' I/O threads (producers) and the packet workers
// (consumers), in three lanes. The logged-in phone's packets that came over TCP wait in the phone's
// lane, which the workers take from first: a full lane makes the server wait, so that none of them
// is ever dropped. Its datagrams wait in a lane of their own, taken from next: anyone can write a
// datagram with the phone's address on it, so that a flood of them delays the phone's TCP commands
// by the one packet being carried out at most, and of its JSON commands, which may hold the worker
// for a while each, at most kDatagramTextLimit wait (more are dropped with a log line, as datagrams
// may be lost anyway); its byte commands make the server wait when their lane is full. Everyone
// else's (strangers, and a phone on its way to logging in) wait in the others' lane, which holds at
// most `othersLimit` of them and kShareOfOne of one sender: a packet beyond that is dropped at once
// with a log line, so that a stranger's flood never holds a server thread nor waits ahead of the
// phone, nor crowds out the teacher's login. A TCP packet from the phone while its own earlier TCP
// packets still wait in the others' lane joins them there (waiting, never dropped, when the lane is
// full), so that the phone's commands keep their order. The sorter, set before the first push,
// tells the phone from the others; without one every packet is the phone's. Any thread; all state
// is guarded by the queue's mutex.
class ReceivedPacketQueue {
 public:
  // Runs on the pushing thread, without the queue's lock, before the packet is queued.
  using Sorter = std::function<PacketLane(const ReceivedPacket& entry)>;

  static constexpr std::size_t kLimit = 1000;
  static constexpr std::size_t kOthersLimit = 64;
  static constexpr std::size_t kShareOfOne = 8;
  static constexpr std::size_t kDatagramTextLimit = 16;

  explicit ReceivedPacketQueue(std::size_t limit = kLimit, std::size_t othersLimit = kOthersLimit);

  ReceivedPacketQueue(const ReceivedPacketQueue&) = delete;
  ReceivedPacketQueue& operator=(const ReceivedPacketQueue&) = delete;

  void SortBy(Sorter sorter);

  // Queues the entry in its lane, waiting while the phone's lane is full. True also when the
  // entry was dropped (sorted out, no room in the others' lane, or the phone's JSON datagrams'
  // room used up), which `dropped` (if given) then tells; false (and the entry is dropped) once the queue has been stopped.
  bool Push(ReceivedPacket entry, bool* dropped = nullptr);

  // Moves the phone's oldest waiting TCP packet into `out`, else its oldest datagram, else the
  // others' oldest; with `wait` blocks while every lane is empty. False when nothing was taken
  // (stopped, or empty without waiting).
  bool Pop(ReceivedPacket& out, bool wait);

  // Wakes every waiter; from then on Push drops and Pop returns false.
  void Stop();

  // Packets waiting in every lane.
  std::size_t Size();

 private:
  using Entries = boost::circular_buffer_space_optimized<ReceivedPacket>;

  // With the lock held, a stranger's entry: dropped with a log line when the lane or the sender's
  // share is full. True when it was queued.
  bool PushOther(ReceivedPacket& entry);
  // With the lock held, the phone's packet, waiting for room in its lane. False once stopped.
  bool PushPhones(ReceivedPacket& entry, std::unique_lock<std::mutex>& lock, bool& dropped);
  // With the lock held: the front of `lane`, with the counts that follow it.
  void TakeFront(Entries& lane, ReceivedPacket& out);

  const std::size_t othersLimit_;
  Sorter sorter_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Entries phone_;
  Entries phoneDatagrams_;
  Entries others_;
  // The JSON commands among the phone's datagrams.
  std::size_t datagramTexts_ = 0;
  // How many packets, and how many TCP packets, of each sender wait in the others' lane (senders
  // with none are left out).
  std::unordered_map<Ipv4Address, std::size_t> othersBySender_;
  std::unordered_map<Ipv4Address, std::size_t> othersTcpBySender_;
  bool stopped_ = false;
  platform::LogRateLimit dropLog_{5, std::chrono::seconds(1)};
  platform::LogRateLimit datagramDropLog_{1, std::chrono::seconds(1)};
};
