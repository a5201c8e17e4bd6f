#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/thread/TimerQueueTimer.h"

class FileTransfer;

// The open act 12 transfers by their 32-character key. It holds as many at once as a phone sends,
// in two sets of places: the transfers asked for over the phone's TCP connections, and those asked
// for in datagrams, which anyone on the network may send with the phone's address, so that a flood
// of those never takes the places of the phone's own. A transfer that no connection writes for
// kWaitLimit (the phone's connection never came, or broke after it asked again) is taken out by a
// sweep every kSweepInterval while transfers are open. Process-wide (GetInstance, never destroyed);
// every operation holds the registry's lock, and CloseAll and the sweep take each transfer's lock
// inside it (always registry, then transfer). Any thread.
class FileTransferRegistry {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t kConnectionTransfers = 8;
  static constexpr std::size_t kDatagramTransfers = 4;
  static constexpr std::chrono::seconds kWaitLimit{60};
  static constexpr std::chrono::seconds kSweepInterval{5};

  static FileTransferRegistry* GetInstance();

  // Whether a transfer asked for in a datagram (or over a connection) would find a place now, once
  // those that waited too long are taken out.
  bool HasRoom(bool datagram);
  // Inserts when the key is absent and a place is free; false (and the earlier entry kept)
  // otherwise.
  bool Add(const std::string& key, const std::shared_ptr<FileTransfer>& transfer, bool datagram = false);
  std::shared_ptr<FileTransfer> Find(const std::string& key);
  void Remove(const std::string& key);
  // Removes the entry only while it is `transfer`, so that a transfer closed on one thread never
  // takes out the one that a new request registered under the same key on another.
  void Remove(const std::string& key, const std::shared_ptr<FileTransfer>& transfer);
  // Closes every transfer (each keeps its progress) and empties the map: at login and stop-all.
  void CloseAll();
  // Takes out the transfers that no connection has written since before `now` - kWaitLimit.
  void TakeOutWaiting(Clock::time_point now);
  // Open transfers, those asked for in datagrams or over connections.
  std::size_t Count(bool datagram);

 private:
  struct Entry {
    std::shared_ptr<FileTransfer> transfer;
    bool datagram = false;
  };

  FileTransferRegistry() = default;
  void TakeOutWaitingLocked(Clock::time_point now);
  std::size_t CountLocked(bool datagram) const;
  // Stops the sweep once nothing is open.
  void SweepWhileOpenLocked();

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> transfers_;
  TimerQueueTimer sweep_{std::chrono::microseconds(kSweepInterval).count(),
                         [this] { TakeOutWaiting(Clock::now()); }};
};
