#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

#include "core/net/Ipv4Address.h"

// How a feature talks to the phone: who is logged in and from which address, and the senders to
// the phone's TCP 7991 (waiting, or on the send thread) and UDP 7990. The dispatcher also reads
// the session through it. The program's link is NetworkPhoneLink; tests put their own in its
// place. Any thread.
class PhoneLink {
 public:
  virtual ~PhoneLink() = default;

  // The logged-in phone's address and the PC's address it came in on; unspecified while none.
  virtual Ipv4Address ClientIp() const = 0;
  virtual Ipv4Address LocalIp() const = 0;
  virtual bool IsClientConnected() const = 0;

  // JSON text to `destination`'s TCP 7991 from `local` (unspecified: any): waiting for connect
  // and write, or handed to the send thread.
  virtual bool SendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) = 0;
  virtual bool AsyncSendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) = 0;
  // A byte command to `destination`'s UDP 7990 from `local`.
  virtual bool SendUdpBytes(Ipv4Address destination, const uint8_t* bytes, uint16_t count, Ipv4Address local) = 0;

  // The session's side of the link, for the dispatcher: the phone was heard from; a sender that
  // is not the logged-in phone is asked to log in.
  virtual void UpdateLastBeat() = 0;
  virtual void ReplyNotConnected(Ipv4Address peerIp, Ipv4Address localIp) = 0;

  // True when `peerIp` is the logged-in phone's address (never while no phone is logged in).
  bool IsLoggedInPhone(Ipv4Address peerIp) const;
  // The styled `value` to the logged-in phone from its local address.
  bool SendToPhone(const Json::Value& value);
  bool AsyncSendToPhone(const Json::Value& value);
};
