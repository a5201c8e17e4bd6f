#include "platform/net/NetworkManagerWireless.h"

#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "platform/net/Adapters.h"
#include "platform/net/CommandOutput.h"

namespace platform {
namespace {

constexpr size_t kMaxSsidBytes = 32;
constexpr size_t kMaxOutputBytes = 256 * 1024;
constexpr long kTimeoutMs = 5000;

// Splits one terse line at its first unescaped ':' and undoes nmcli's backslash escapes.
bool SplitTerseLine(const std::string& line, std::string& first, std::string& second) {
  std::string* field = &first;
  bool split = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      field->push_back(line[++i]);
    } else if (c == ':' && !split) {
      split = true;
      field = &second;
    } else {
      field->push_back(c);
    }
  }
  return split;
}

}  // namespace

NetworkManagerWireless::NetworkManagerWireless(std::string nmcliPath) : nmcliPath_(std::move(nmcliPath)) {}

int NetworkManagerWireless::EnumInterfaces(std::vector<std::string>& names) {
  names.clear();
  for (const Adapter& adapter : Adapters::List()) {
    if (adapter.wireless) {
      names.push_back(adapter.name);
    }
  }
  return 0;
}

int NetworkManagerWireless::GetAvailableNetworkList(const std::string& interfaceName,
                                                    std::vector<WirelessNetwork>& networks) {
  networks.clear();
  if (::access(nmcliPath_.c_str(), X_OK) != 0) {
    return ENOENT;
  }
  std::string output;
  const int exitCode = CommandOutput::Run(
      nmcliPath_, {"-t", "-e", "yes", "-f", "IN-USE,SSID", "device", "wifi", "list", "ifname", interfaceName,
                   "--rescan", "no"},
      kMaxOutputBytes, kTimeoutMs, output);
  if (exitCode != 0) {
    return exitCode < 0 ? EIO : exitCode;
  }
  networks = ParseNetworkList(output);
  return 0;
}

std::vector<WirelessNetwork> NetworkManagerWireless::ParseNetworkList(const std::string& output) {
  std::vector<WirelessNetwork> networks;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::string inUse, ssid;
    if (!SplitTerseLine(line, inUse, ssid)) {
      continue;
    }
    if (ssid.size() > kMaxSsidBytes) {
      ssid.resize(kMaxSsidBytes);
    }
    networks.push_back({ssid, inUse == "*"});
  }
  return networks;
}

}  // namespace platform
