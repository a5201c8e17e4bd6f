#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <json/json.h>

// How a command handler reaches the logged-in phone: its addresses and the senders to its TCP
// 7991 (synchronous or asynchronous) and UDP 7990. Product() binds them to ClientController and
// NetworkController; a test may bind its own. Any thread.
struct PhoneReplies {
  using JsonSender = std::function<bool(const std::string& destination, const std::string& json,
                                        const std::string& local)>;
  using ByteSender = std::function<bool(const std::string& destination, const uint8_t* bytes, uint16_t count,
                                        const std::string& local)>;

  std::function<std::string()> clientIp;
  std::function<std::string()> localIp;
  JsonSender sendJson;       // TCP 7991, waits for connect and write
  JsonSender asyncSendJson;  // TCP 7991 on the send thread
  ByteSender sendUdpBytes;   // UDP 7990

  static PhoneReplies Product();

  // The styled `value` to the logged-in phone from its local address.
  bool SendToPhone(const Json::Value& value) const;
  bool AsyncSendToPhone(const Json::Value& value) const;
};
