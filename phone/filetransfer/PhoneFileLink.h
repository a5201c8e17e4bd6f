#pragma once

#include <functional>
#include <string>

// What the file servers and file handlers need of the phone link: who the logged-in phone is
// (the file ports serve only its address) and how a JSON message reaches its TCP 7991. Hosts and
// tests may replace either source. Any thread.
class PhoneFileLink {
 public:
  using ClientIpSource = std::function<std::string()>;
  using JsonSender = std::function<bool(const std::string& destination, const std::string& json,
                                        const std::string& local)>;

  // True when `peerIp` is the logged-in phone's address (never while no phone is logged in).
  static bool IsLoggedInPhone(const std::string& peerIp);
  static std::string ClientIp();
  // Sends to `destination`'s TCP 7991 from `local`.
  static bool SendJson(const std::string& destination, const std::string& json, const std::string& local);

  // Empty sources restore ClientController and NetworkController.
  static void SetClientIpSource(ClientIpSource source);
  static void SetJsonSender(JsonSender sender);
};
