#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "service/CommandContext.h"
#include "service/CommandQueue.h"
#include "service/CommandSocket.h"
#include "service/DropLog.h"

// The command socket of the service: the receiving loop on the caller's (main) thread puts every
// datagram of a trusted sender into the command queue, and the command thread runs them one after
// the other in arrival order. The running flag ends both; the stop command, a termination signal
// or the shut-down clear it.
class CommandServer : public CommandContext {
 public:
  // `path`: the socket file to bind (ServiceEndpoint::UserPath() for the program), empty when the
  // socket is adopted instead.
  explicit CommandServer(std::string path);
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;
  // Stops and joins what still runs.
  ~CommandServer() override;

  // Start-up: the queue, then the command thread.
  void CreateCommandQueue();
  void StartCommandProcessThread();
  // Binds the command socket; EnqueueCommandPacket does it when it was not done. False on failure.
  bool Listen();
  // Takes the socket systemd made at `path` instead of binding one. False when it cannot be used.
  bool Adopt(int fd, const std::string& path);
  // Before the receiving loop: waits for the first datagram whose sender `accept` takes, reading
  // and dropping (logged) those it refuses; the one taken stays for the loop. False when the socket
  // closed (a stop) or failed first.
  bool WaitForSender(const std::function<bool(uid_t)>& accept);
  // The sender WaitForSender took.
  const CommandSocket::Sender& FirstSender() const { return firstSender_; }
  // The bound socket file; empty before Listen.
  const std::string& Path() const { return socket_.Path(); }
  // The receiving loop: returns when the running flag is cleared or the socket cannot be bound.
  void EnqueueCommandPacket();

  bool Running() const { return running_; }
  // Datagrams the loop dropped: from strangers, too long, or past a full queue. Any thread.
  uint64_t DroppedDatagrams() const { return drops_.Dropped(); }
  // Clears the running flag and wakes both loops. Any thread; async-signal-safe.
  void Stop();
  void JoinCommandProcessThread();
  // Drops the packets still waiting.
  void DeleteCommandQueue();

  // CommandContext, on the command thread.
  void StopService() override;
  bool SendReplyCommand(const std::string& text, const std::string& address) override;

 private:
  void CommandProcessThread();

  const std::string path_;
  std::atomic<bool> running_{true};
  CommandSocket socket_;
  CommandSocket::Sender firstSender_;
  std::unique_ptr<CommandQueue> queue_;
  std::thread thread_;
  DropLog drops_;
};
