#include "platform/net/NetworkManagerWireless.h"

#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>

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

NetworkManagerWireless::NetworkManagerWireless(std::string nmcliPath, std::chrono::milliseconds maxAge)
    : state_(std::make_shared<State>()), maxAge_(maxAge) {
  state_->nmcliPath = std::move(nmcliPath);
}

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
  if (::access(state_->nmcliPath.c_str(), X_OK) != 0) {
    return ENOENT;
  }
  std::unique_lock<std::mutex> lock(state_->mutex);
  auto found = state_->listings.find(interfaceName);
  if (found == state_->listings.end()) {
    lock.unlock();
    Listing listing = Fetch(*state_, interfaceName);
    lock.lock();
    found = state_->listings.insert_or_assign(interfaceName, std::move(listing)).first;
  } else if (!found->second.refreshing && std::chrono::steady_clock::now() - found->second.taken > maxAge_) {
    found->second.refreshing = true;
    std::thread([state = state_, interfaceName] {
      Listing listing = Fetch(*state, interfaceName);
      std::lock_guard<std::mutex> lock(state->mutex);
      state->listings[interfaceName] = std::move(listing);
    }).detach();
  }
  networks = found->second.networks;
  return found->second.error;
}

NetworkManagerWireless::Listing NetworkManagerWireless::Fetch(const State& state, const std::string& interfaceName) {
  Listing listing;
  std::string output;
  const int exitCode = CommandOutput::Run(
      state.nmcliPath, {"-t", "-e", "yes", "-f", "IN-USE,SSID", "device", "wifi", "list", "ifname", interfaceName,
                        "--rescan", "no"},
      kMaxOutputBytes, kTimeoutMs, output);
  listing.taken = std::chrono::steady_clock::now();
  if (exitCode != 0) {
    listing.error = exitCode < 0 ? EIO : exitCode;
  } else {
    listing.networks = ParseNetworkList(output);
  }
  return listing;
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
