#pragma once

#include <string>

#include "core/net/Ipv4Address.h"

class PhoneLink;

// What the file servers and file handlers need of the phone link: who the logged-in phone is
// (the file ports serve only its address) and how a JSON message reaches its TCP 7991. They go
// through the one PhoneLink start-up gives them (PhoneFeatures::Join); before it, none: no phone is
// logged in and nothing is sent. Any thread.
class PhoneFileLink {
 public:
  // True when `peerIp` is the logged-in phone's address (never while no phone is logged in).
  static bool IsLoggedInPhone(Ipv4Address peerIp);
  static Ipv4Address ClientIp();
  // Sends to `destination`'s TCP 7991 from `local`.
  static bool SendJson(Ipv4Address destination, const std::string& json, Ipv4Address local);

  // Null: none again.
  static void Use(PhoneLink* link);
};
