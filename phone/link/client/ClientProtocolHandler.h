#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/net/Ipv4Address.h"
#include "phone/link/client/LoginThrottle.h"
#include "phone/link/client/StrangerNoticeLimit.h"
#include "phone/link/dispatch/PhoneFeature.h"
#include "platform/log/LogRateLimit.h"

class CommandPacket;
class ZLJsonPacket;

// The phone's session protocol (act 1, byte commands 0x00-0x0F): discovery, the PC's details,
// login with the optional connection password, logout, the session's lock state and the heartbeat
// time-out; and the PC's side of it: the notices that end or refuse a session and the lock notices.
// What changes a session (a login, a logout, the heartbeat time) is taken only over TCP: a datagram
// may carry any sender's address. The connection password goes only to the connection the
// session's login came on. Reached through Singleton<ClientProtocolHandler>::Instance. Commands run on the packet worker;
// OnSessionLockChanged on the GUI thread; the notices from any thread.
class ClientProtocolHandler : public PhoneFeature {
 public:
  // Shows (true) or hides the annotation's close button while the phone keeps its session for a
  // day; start-up binds it to the screen annotation.
  using CloseButtonSwitch = std::function<void(bool shown)>;

  // Notice codes of act 1 cmd 23.
  static constexpr int kNoticeReplaced = 1;
  static constexpr int kNoticeEnded = 2;
  static constexpr int kNoticeNotLoggedIn = 3;

  const char* Name() const override { return "session"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override { HandleJsonPacket(packet); }
  void OnByteCommand(const CommandPacket& packet) override { HandleBytePacket(packet); }

  void HandleJsonPacket(const ZLJsonPacket& packet);
  void HandleBytePacket(const CommandPacket& packet);

  void SetCloseButtonSwitch(CloseButtonSwitch closeButton);

  // Tells a sender that is not the logged-in phone to log in (code 3), over TCP to its port 7991
  // from the local address its packet came in on; asynchronously, at most once a second per
  // address (StrangerNoticeLimit).
  void ReplyNotConnected(Ipv4Address peerIp, Ipv4Address localIp);
  // Tells the connected phone that the PC ends the session (code 2, with the session id).
  void SendDisconnectNotice();
  // The Windows session was locked or unlocked: remembered, and told to the connected phone.
  void OnSessionLockChanged(bool locked);
  // Whether TCP connection `connection` carried the login of the session that still runs. Any thread.
  bool IsLoginConnection(uint64_t connection);

 private:
  void AnswerDiscovery(const ZLJsonPacket& packet);
  void Login(const ZLJsonPacket& packet);
  void Logout(const ZLJsonPacket& packet);
  void AnswerInformation(const ZLJsonPacket& packet);
  void AnswerLockState();
  void SetHeartbeatTime(const ZLJsonPacket& packet);
  void AnswerLogin(const ZLJsonPacket& packet, const char* result, const std::string& session);
  // True for a session command that came as a datagram, which is then dropped with a log line.
  bool DropsDatagram(const ZLJsonPacket& packet);
  // Whether `packet` came on the connection that logged the current session in.
  bool IsOnLoginConnection(const ZLJsonPacket& packet);

  std::atomic<bool> locked_{false};
  LoginThrottle throttle_;
  StrangerNoticeLimit strangerNotices_;
  std::mutex closeButtonMutex_;
  CloseButtonSwitch closeButton_;
  // The connection the current session's login came on, with that session's id.
  std::mutex loginMutex_;
  uint64_t loginConnection_ = 0;
  std::string loginSession_;
  platform::LogRateLimit datagramLog_{1, std::chrono::seconds(1)};
};
