#pragma once

#include <string>

// Tells whether the PC reaches the Internet through a network connection. It asks the kernel which
// interface would carry traffic to a probe address (a route lookup: no packet is sent) and whether
// that interface is up with its link running. Owned by the main panel; safe from any thread.
class InternetConnectionChecker {
 public:
  // A documentation address (TEST-NET-1): it has no route of its own, so it follows the default
  // route as any Internet address would.
  static constexpr const char* kDefaultProbeAddress = "192.0.2.1";

  explicit InternetConnectionChecker(std::string probeAddress = kDefaultProbeAddress);

  bool IsLanConnected() const;

 private:
  std::string probeAddress_;
};
