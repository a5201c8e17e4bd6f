#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "core/thread/BlockingQueue.h"
#include "core/thread/QueueWorkers.h"
#include "platform/log/LogRateLimit.h"

class CommandPacket;
class ZLJsonPacket;

// The phone's commands of one feature, carried out one after the other, in the order they came, on
// a thread of the feature's own: a command that decodes a picture, waits for a window or for a slow
// presentation application holds that thread, never the packet worker that hands the commands on
// and the other features' commands behind it. At most `capacity` commands are taken and not yet
// done, the running one included, so which commands find room depends on the commands that ended,
// never on how soon the lane's thread took the last one up; more are dropped with a log line at most
// once a second, so that the packet worker never waits here either. Post from any thread; the owner
// stops the lane before what its commands use goes.
class PhoneCommandLane {
 public:
  using Command = std::function<void()>;

  // `name` names the feature in the log.
  PhoneCommandLane(std::string name, std::size_t capacity);
  ~PhoneCommandLane();
  PhoneCommandLane(const PhoneCommandLane&) = delete;
  PhoneCommandLane& operator=(const PhoneCommandLane&) = delete;

  std::size_t Capacity() const { return capacity_; }

  // Queue the command, or a copy of the packet for `handle`; false, with the command dropped, when
  // `capacity` commands are not done yet (half of it for a byte command or a JSON datagram) or the
  // lane has stopped.
  bool Post(Command command);
  bool Post(const ZLJsonPacket& packet, std::function<void(const ZLJsonPacket&)> handle);
  bool Post(const CommandPacket& packet, std::function<void(const CommandPacket&)> handle);
  // Waits for the command running and drops those that wait.
  void Stop();

 private:
  // Queues the command when fewer than `room` are not done yet. Byte commands and datagrams come in
  // floods (a pen's moves, a stranger forging the phone's address): they get half the room, so that
  // the phone's JSON commands over TCP, each awaited by the phone, keep theirs.
  bool Admit(Command command, std::size_t room);
  // Logs the drop (once a second at most) and answers false.
  bool Dropped();

  const std::string name_;
  const std::size_t capacity_;
  // Commands taken and not yet done.
  std::atomic<std::size_t> undone_{0};
  BlockingQueue<Command> commands_;
  QueueWorkers<Command> worker_;
  platform::LogRateLimit droppedLog_{1, std::chrono::seconds(1)};
};
