#pragma once

#include <string>

namespace platform {

// The resolver's configuration in /etc/resolv.conf. Safe from any thread.
class DnsConfig {
 public:
  // The DNS suffix the resolver appends to short names: the "domain" entry or the first "search"
  // domain, whichever comes last in the file (as the resolver reads it); empty when neither is there.
  static std::string Suffix();

  // Points the configuration at another file; empty restores /etc/resolv.conf.
  static void SetPathForTesting(const std::string& path);
};

}  // namespace platform
