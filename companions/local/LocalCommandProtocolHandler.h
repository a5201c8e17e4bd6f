#pragma once

#include <functional>
#include <string>

#include "companions/local/LocalCommandPacket.h"
#include "core/thread/QueueWorkers.h"

class LocalPacketQueue;

// Carries out the local command peer's commands: drains the local packet queue on worker threads,
// dispatches each packet by id and answers through the reply sink (for the program, the
// local command server's Response). Start and Stop belong to the owner's thread; the status
// pushes may come from any thread.
class LocalCommandProtocolHandler {
 public:
  enum MessageId : uint32_t {
    kHandshake = 101,
    kHandshakeReply = 102,
    kStatusQuery = 107,
    kStatus = 108,
    kOpenHotspot = 110,
    kCloseHotspot = 112,
    kDisconnectClient = 114,
  };

  using ReplySink = std::function<bool(int id, const std::string& data)>;

  struct HotspotState {
    bool opened = false;
    std::string ssid;
    std::string password;
  };
  // What the peer's commands drive and its status tells: the hotspot and the phone's session.
  // Start-up binds them to HotspotController and ClientController; a test may bind its own.
  struct Controls {
    // Opens the hotspot; the peer hears of a failed start.
    std::function<void()> openHotspot;
    std::function<void()> closeHotspot;
    std::function<HotspotState()> hotspot;
    std::function<void()> kickClient;
    std::function<bool()> isClientConnected;
    // UTF-8.
    std::function<std::string()> clientName;
  };

  explicit LocalCommandProtocolHandler(ReplySink reply);
  ~LocalCommandProtocolHandler();

  LocalCommandProtocolHandler(const LocalCommandProtocolHandler&) = delete;
  LocalCommandProtocolHandler& operator=(const LocalCommandProtocolHandler&) = delete;

  // Before Start; without them the commands are dropped and the status tells of a closed
  // hotspot and no phone.
  void UseControls(Controls controls);
  // Starts `threadCount` workers on the queue; always true.
  bool Start(LocalPacketQueue* queue, int threadCount);
  // Stops the queue and joins the workers.
  void Stop();

  void ProcessDataPacket(const LocalCommandPacket& packet);
  void SendStatus();
  void SendStatusWithError(int errorCode);
  void NotifyStatusChanged();

  // The status text as it is sent with id 108.
  static std::string BuildStatusJson(const std::string& qrFilePath, const std::string& qrPassword, bool connected,
                                     const std::string& clientName, bool hotspotOpened, const std::string& ssid,
                                     const std::string& hotspotPassword, int errorCode);

 private:
  void SendHandshakeReply();
  void SendStatusPacket(int errorCode);
  void DisconnectClient();
  // Runs `command` when it was given, else logs the command as dropped.
  static void Run(const std::function<void()>& command, const char* name);

  ReplySink reply_;
  Controls controls_;
  QueueWorkers<LocalCommandPacket> workers_;
};
