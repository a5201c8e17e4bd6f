#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>

// The record of the one logged-in phone. This holds only what the phone link reads and the
// heartbeat refresh; logging a phone in and out comes with the login commands.
// Reached through Singleton<ClientController>::Instance; any thread (strings under a
// reader-writer lock, the last beat atomic).
class ClientController {
 public:
  // Last beat = now.
  void UpdateLastBeat();

  // Makes, stores and returns a new login session id (a random UUID, 36 characters).
  std::string NewSessionId();
  std::string GetSessionId() const;

  std::string GetClientIp() const;
  // A phone is connected when both its address and its guid are known.
  bool IsClientConnected() const;

 private:
  mutable std::shared_mutex fieldLock_;
  std::string guid_;
  std::string clientIp_;
  std::string sessionId_;
  std::atomic<uint64_t> lastBeat_{0};
};
