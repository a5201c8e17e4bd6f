#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "core/net/Ipv4Address.h"

class PhoneFeatureRegistry;
class TimerQueueTimer;

// The one logged-in phone: its record and login session, the heartbeat that keeps it and the
// time-out that ends it, and the announcements of its arrival and departure. When the phone goes,
// every module it may have started is stopped.
// Reached through Singleton<ClientController>::Instance. Any thread: connect and disconnect are
// serialised by a recursive mutex (notifications and module stops run while it is held, on the
// calling thread), the phone's details sit under a reader-writer lock, last beat and time-out are
// atomic. The heartbeat check runs on the timer-queue thread.
class ClientController {
 public:
  // How often the heartbeat is sent and the silence checked, and how long a silence ends the
  // session. The product uses the defaults; tests may shorten them.
  struct Timing {
    std::chrono::milliseconds checkInterval{3000};
    uint64_t defaultBeatTimeoutMs = 30000;
    uint64_t extendedBeatTimeoutMs = 86400000;
  };

  // With the program's timing: the defaults, unless a test host changed them before.
  ClientController();
  static void SetProgramTimingForTesting(Timing timing);
  // `features` hears of logins and stops the phone's modules; by default the program's registry.
  explicit ClientController(Timing timing);
  ClientController(Timing timing, PhoneFeatureRegistry& features);
  ~ClientController();
  ClientController(const ClientController&) = delete;
  ClientController& operator=(const ClientController&) = delete;

  // False (and nothing changes) when the address is unspecified or the guid is empty.
  bool ClientConnect(int platform, const std::string& guid, Ipv4Address clientIp, Ipv4Address localIp,
                     const std::wstring& deviceName, const std::string& version);
  // True when a phone was connected; bPopupMsg is handed to the user interface.
  bool ClientDisConnect(bool bPopupMsg);
  // The heartbeat timer's work: ends a silent session, otherwise sends the heartbeat.
  void ClientCheck();

  // Last beat = now.
  void UpdateLastBeat();
  void DefaultBeatDisconnectTime();
  void ExtendBeatDisconnectTime();

  // Makes, stores and returns a new login session id (a random UUID, 36 characters; empty when
  // none could be made).
  std::string NewSessionId();
  std::string GetSessionId() const;

  std::string GetClientGuid() const;
  // Unspecified while no phone is connected.
  Ipv4Address GetClientIp() const;
  Ipv4Address GetLocalIp() const;
  std::wstring GetClientName() const;
  int GetClientPlatform() const;
  // A phone is connected when both its address and its guid are known.
  bool IsClientConnected() const;

  void SetRejectDuplicateLogin(bool reject);
  bool IsRejectDuplicateLogin() const;

  // Tells the phone the PC ends the session, then disconnects it.
  bool KickClient();
  // At program exit: tells a connected phone the PC leaves; nothing else.
  void Stop();
  // Stops every module the phone may have started.
  void StopAllMoudle();

 private:
  void SendHeartbeat();
  static uint64_t NowMs();

  const Timing timing_;
  PhoneFeatureRegistry& features_;
  std::recursive_mutex connectMutex_;
  mutable std::shared_mutex fieldLock_;
  std::string guid_;
  Ipv4Address clientIp_;
  Ipv4Address localIp_;
  std::string version_;
  std::string sessionId_;
  std::wstring deviceName_;
  int platform_ = 0;
  std::atomic<uint64_t> lastBeat_{0};
  std::atomic<uint64_t> beatTimeout_;
  std::atomic<bool> rejectDuplicateLogin_{true};
  // Last: destroyed first, so a running check never sees the other members gone.
  std::unique_ptr<TimerQueueTimer> heartbeatTimer_;
};
