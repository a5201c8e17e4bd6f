#pragma once

#include <string>

namespace platform {

// NetworkManager's shared mode always routes between the hotspot and the PC's other networks.
// When sharing is off, an nftables table of our own drops forwarded traffic to and from the
// hotspot's interface. Runs nft with an argument vector, 20 s at most per run.
class SoftApFirewall {
 public:
  explicit SoftApFirewall(std::string nftPath);

  // Replaces any earlier block by one for `interfaceName`; false when nft did not take it.
  bool BlockForwarding(const std::string& interfaceName);
  // Removes the table (also when there is none).
  void Remove();

  // The ruleset that BlockForwarding loads.
  static std::string Ruleset(const std::string& interfaceName);

 private:
  std::string nftPath_;
};

}  // namespace platform
