#include "platform/net/Adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/net/RouteTable.h"

namespace platform {
namespace {

std::mutex g_rootMutex;
std::string g_root = "/sys/class/net";

std::string Root() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  return g_root;
}

// sysfs attributes are one short line; a bounded read keeps a broken file from costing memory.
std::string ReadLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  char buffer[512];
  if (in.getline(buffer, sizeof(buffer)) || in.gcount() > 0) {
    line.assign(buffer);
  }
  return line;
}

// "aa:bb:cc:dd:ee:ff" cut to the address length; bytes that don't parse end the address.
std::vector<uint8_t> ParseAddress(const std::string& text, size_t length) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; bytes.size() < length && i + 2 <= text.size(); i += 3) {
    try {
      size_t used = 0;
      const unsigned long value = std::stoul(text.substr(i, 2), &used, 16);
      if (used != 2) {
        break;
      }
      bytes.push_back(static_cast<uint8_t>(value));
    } catch (const std::exception&) {
      break;
    }
  }
  return bytes;
}

// An interface entry links to its device node; software interfaces live below devices/virtual.
bool IsPhysical(const std::filesystem::path& entry) {
  std::error_code ec;
  const std::string target = std::filesystem::canonical(entry, ec).string();
  return !ec && target.find("/devices/virtual/") == std::string::npos;
}

bool IsWireless(const std::filesystem::path& entry) {
  std::error_code ec;
  return std::filesystem::exists(entry / "wireless", ec) || std::filesystem::exists(entry / "phy80211", ec);
}

std::map<std::string, std::vector<std::string>> Ipv4AddressesByInterface() {
  std::map<std::string, std::vector<std::string>> addresses;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    return addresses;
  }
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || entry->ifa_name == nullptr) {
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr) {
      addresses[entry->ifa_name].push_back(text);
    }
  }
  ::freeifaddrs(list);
  return addresses;
}

}  // namespace

std::vector<Adapter> Adapters::List() {
  std::vector<Adapter> adapters;
  std::map<std::string, std::vector<std::string>> addresses = Ipv4AddressesByInterface();
  const std::map<std::string, std::string> gateways = RouteTable::DefaultGateways();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Root(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "lo") {
      continue;
    }
    size_t length = 0;
    try {
      length = std::stoul(ReadLine(entry.path() / "addr_len"));
    } catch (const std::exception&) {
      length = 0;
    }
    Adapter adapter;
    adapter.name = name;
    adapter.guid = Guid::FromName(name);
    adapter.hardwareAddress = ParseAddress(ReadLine(entry.path() / "address"), length);
    adapter.physical = IsPhysical(entry.path());
    adapter.wireless = IsWireless(entry.path());
    if (adapter.physical) {
      adapter.hardwareId = ReadLine(entry.path() / "device" / "modalias");
      std::error_code linkError;
      adapter.description =
          std::filesystem::read_symlink(entry.path() / "device" / "driver", linkError).filename().string();
    }
    adapter.ipv4Addresses = std::move(addresses[name]);
    const auto gateway = gateways.find(name);
    if (gateway != gateways.end()) {
      adapter.gateway = gateway->second;
    }
    adapters.push_back(std::move(adapter));
  }
  std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.name < b.name; });
  return adapters;
}

void Adapters::SetSysfsRootForTesting(const std::string& root) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_root = root.empty() ? "/sys/class/net" : root;
}

void Adapters::SetRouteTableForTesting(const std::string& path) { RouteTable::SetPath(path); }

}  // namespace platform
