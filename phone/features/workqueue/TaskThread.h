#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "core/net/Ipv4Address.h"

class BoundedBlockingQueue;

// The queued JSON sender: takes texts out of a queue one by one and sends each to the connected
// phone's TCP 7991 through the send call its owner gives, so that the producer never waits for the
// network. Start and Stop are called
// by the owner's thread; the sending runs on the task's own thread.
class TaskThread {
 public:
  // The phone's address and the PC's address facing it, asked for at each send.
  using AddressSource = std::function<void(Ipv4Address& phoneIp, Ipv4Address& localIp)>;
  // Sends one text to the phone's TCP 7991; its result is not looked at (a lost report is not retried).
  using SendCall = std::function<bool(Ipv4Address phoneIp, const std::string& json, Ipv4Address localIp)>;

  TaskThread(AddressSource addresses, SendCall send);
  ~TaskThread();
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;

  bool Start(BoundedBlockingQueue* queue);
  // Clears the running flag before it stops the queue (a stopped queue wakes the thread), then
  // joins the thread.
  void Stop();
  void Run();

 private:
  std::thread thread_;
  BoundedBlockingQueue* queue_ = nullptr;
  std::atomic<bool> running_{false};
  AddressSource addresses_;
  SendCall send_;
};
