#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include "core/net/Ipv4Address.h"
#include "platform/log/LogRateLimit.h"
#include "phone/link/dispatch/PhoneFeature.h"

class ZLJsonPacket;

// File transfer requests (act 12): prepares and registers a FileTransfer and tells the phone the
// port and start position; sends the progress (cmd 3) and result (cmd 4) of each transfer. A
// request finds no place beyond those the registry keeps for its way (the phone's connections, or
// datagrams) and is then answered "not prepared". Process-wide (GetInstance, never destroyed).
// Requests come on the packet worker; cmd 3 and 4 may be sent from any thread, to the addresses of
// the latest request (kept under a lock).
class FileTransferProtocolHandler : public PhoneFeature {
 public:
  const char* Name() const override { return "file transfer"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override { ProcessJsonPacket(packet); }
  void OnPhoneLoggingIn() override;
  void OnPhoneGone() override;

  static constexpr uint16_t kListeningPort = 7995;

  static FileTransferProtocolHandler* GetInstance();

  void ProcessJsonPacket(const ZLJsonPacket& packet);
  // `datagram`: the request came in a datagram, not over one of the phone's connections.
  void HandleTransferRequest(const std::string& fileName, uint64_t size, const std::string& deviceUUID,
                             const std::string& transmitID, const std::string& md5, const std::string& uuid,
                             bool datagram = false);

  void SendTransferReply(int result, uint16_t port, uint64_t startPosition, const std::string& transmitID,
                         const std::string& uuid, int failReason);
  void SendTransferProgress(uint64_t position, const std::string& transmitID, const std::string& uuid);
  void SendTransferResult(const std::string& finalFileName, int result, const std::string& transmitID,
                          const std::string& uuid);

 private:
  FileTransferProtocolHandler() = default;
  void Send(const std::string& json);

  // Requests without a place, which anyone may send as fast as the network carries them.
  platform::LogRateLimit noPlaceLog_{1, std::chrono::seconds(1)};
  std::mutex addressMutex_;
  Ipv4Address peerIp_;
  Ipv4Address localIp_;
};
