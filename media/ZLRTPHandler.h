#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/net/Ipv4Address.h"

// Carries the encoded PC screen to the phone: a TCP connection from the PC (bound to the address
// the phone's start command came in on) to the phone's stream port, on which every NAL unit goes
// as one packet (four-byte big-endian length counting itself, then the unit) and every 25th data
// packet is followed by a timestamp packet (length counting the whole packet, 00 00 01 00 01, the
// styled JSON {"act": 3, "cmd": 7, "timestamp": "<steady clock ms>"}). Connecting waits at most
// 1 s and is tried again at most once a second; a packet the phone does not take within 2 s drops
// the connection. Process-wide (GetInstance, never destroyed). SetDestination and Connect come from
// the command thread before the encoder thread starts; sending and the reconnects it causes run on
// the encoder thread.
class ZLRTPHandler {
 public:
  static constexpr uint16_t kPort = 7993;
  static constexpr int kTimestampEvery = 25;

  static ZLRTPHandler* GetInstance();

  int SetDestination(Ipv4Address phoneIp, Ipv4Address localIp, uint16_t port);
  // Makes a new connection (the old one is closed); 0, or -1 when it failed (sending tries again).
  int Connect();
  int InitTCPConnection();
  // 0 when the packet went out, -1 otherwise.
  int SendNal(const uint8_t* nal, int length);
  int SendPacket(const uint8_t* bytes, int length);
  int SendTimestamp();

  // Called after every new connection: the phone needs a key frame to begin with.
  void SetOnConnected(std::function<void()> onConnected);
  bool IsConnected();
  // Data packets attempted since the process began.
  uint32_t PacketCount() const { return packets_; }

 private:
  ZLRTPHandler() = default;
  void Drop();
  // After a failure that means "not connected": a new connection, at most once a second.
  void ReconnectWhenDue();

  std::mutex mutex_;  // guards the socket and the destination
  int socket_ = -1;
  Ipv4Address phoneIp_;
  Ipv4Address localIp_;
  uint16_t port_ = kPort;
  int64_t lastAttemptMs_ = -1;
  std::function<void()> onConnected_;
  std::atomic<uint32_t> packets_{0};
};
