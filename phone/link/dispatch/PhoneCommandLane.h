#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "core/thread/QueueWorkers.h"
#include "phone/link/dispatch/DatagramAllowance.h"
#include "phone/link/dispatch/LaneQueue.h"
#include "platform/log/LogRateLimit.h"

class CommandPacket;
class ZLJsonPacket;

// The phone's commands of one feature, carried out one after the other on a thread of the
// feature's own: a command that decodes a picture, waits for a window or for a slow presentation
// application holds that thread, never the packet worker that hands the commands on and the other
// features' commands behind it. The commands that came over the phone's TCP connections run in the
// order they came, before any that came in a datagram: anyone may write the phone's address on a
// datagram, so a flood of them delays the phone's own by the one command running at most. Of the
// datagrams' commands, one identical to a waiting one is not queued again, and they run only while
// their allowance of the thread's time lasts (DatagramAllowance: kJsonDatagramTime a second, at
// least kJsonDatagramLeast each, so at most 20 JSON commands a second; byte commands, a pen's
// hundred points a second, on an allowance of their own); those past it are dropped as their turn
// comes. At most `capacity` commands of the phone's connections are taken and not yet done, the
// running one included (half of that for byte commands), and at most half of it of datagrams, so
// which commands find room depends on the commands that ended, never on how soon the lane's thread
// took the last one up; more are dropped with a log line at most once a second, so that the packet
// worker never waits here either. Post from any thread; the owner stops the lane before what its
// commands use goes.
class PhoneCommandLane {
 public:
  using Command = std::function<void()>;

  static constexpr std::chrono::milliseconds kJsonDatagramTime{200};
  static constexpr std::chrono::milliseconds kJsonDatagramLeast{10};
  static constexpr std::chrono::milliseconds kByteDatagramTime{100};
  static constexpr std::chrono::microseconds kByteDatagramLeast{200};

  // `name` names the feature in the log; the datagrams' allowances go by `now`.
  PhoneCommandLane(std::string name, std::size_t capacity, DatagramAllowance::Now now = DatagramAllowance::Clock::now);
  ~PhoneCommandLane();
  PhoneCommandLane(const PhoneCommandLane&) = delete;
  PhoneCommandLane& operator=(const PhoneCommandLane&) = delete;

  std::size_t Capacity() const { return capacity_; }

  // Queue the command, or a copy of the packet for `handle`; false, with the command dropped, when
  // its room is taken, when the lane has stopped, or for a datagram that repeats the newest
  // datagram that waits.
  bool Post(Command command);
  bool Post(const ZLJsonPacket& packet, std::function<void(const ZLJsonPacket&)> handle);
  bool Post(const CommandPacket& packet, std::function<void(const CommandPacket&)> handle);
  // Waits for the command running and drops those that wait.
  void Stop();

 private:
  // Queues the command when fewer than `room` of its kind are not done yet.
  bool Admit(LaneQueue::Command command, std::size_t room);
  // On the lane's thread: runs the command, or drops a datagram's past its allowance.
  void Run(LaneQueue::Command& command);
  // Logs the drop (once a second at most) and answers false.
  bool Dropped(const char* why);

  const std::string name_;
  const std::size_t capacity_;
  const DatagramAllowance::Now now_;
  // Commands taken and not yet done: the phone's connections', and datagrams'.
  std::atomic<std::size_t> undone_{0};
  std::atomic<std::size_t> datagramsUndone_{0};
  DatagramAllowance jsonDatagrams_{kJsonDatagramTime, kJsonDatagramLeast};
  DatagramAllowance byteDatagrams_{kByteDatagramTime, kByteDatagramLeast};
  platform::LogRateLimit droppedLog_{1, std::chrono::seconds(1)};
  LaneQueue commands_;
  QueueWorkers<LaneQueue::Command, LaneQueue> worker_;
};
