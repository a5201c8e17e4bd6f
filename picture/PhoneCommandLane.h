#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/thread/BlockingQueue.h"
#include "core/thread/QueueWorkers.h"

class CommandPacket;
class ZLJsonPacket;

// The phone's commands of one feature, carried out one after the other, in the order they came, on
// a thread of the feature's own: a command that decodes a picture or waits for a window holds that
// thread, never the packet worker that hands the commands on. At most kCapacity commands wait; more
// are dropped with a log line, so that the packet worker never waits here either. Post from any
// thread; the owner stops the lane before what its commands use goes.
class PhoneCommandLane {
 public:
  static constexpr std::size_t kCapacity = 1000;

  // `name` names the feature in the log.
  explicit PhoneCommandLane(std::string name);
  ~PhoneCommandLane();
  PhoneCommandLane(const PhoneCommandLane&) = delete;
  PhoneCommandLane& operator=(const PhoneCommandLane&) = delete;

  // Queue a copy of the packet for `handle`; false, with a log line, when kCapacity commands wait
  // already or the lane has stopped.
  bool Post(const ZLJsonPacket& packet, std::function<void(const ZLJsonPacket&)> handle);
  bool Post(const CommandPacket& packet, std::function<void(const CommandPacket&)> handle);
  // Waits for the command running and drops those that wait.
  void Stop();

 private:
  using Command = std::function<void()>;

  bool Queue(Command command);

  const std::string name_;
  BlockingQueue<Command> commands_;
  QueueWorkers<Command> worker_;
};
