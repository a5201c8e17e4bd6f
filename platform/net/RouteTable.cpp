#include "platform/net/RouteTable.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

constexpr const char* kDefaultRoutePath = "/proc/net/route";
// A routing table of a PC has a handful of lines; anything past this is not worth reading.
constexpr int kMaxLines = 4096;
constexpr unsigned long kRouteUp = 0x1;
constexpr unsigned long kRouteGateway = 0x2;

std::mutex g_routePathMutex;
std::string g_routePath = kDefaultRoutePath;

std::string RoutePath() {
  std::lock_guard<std::mutex> lock(g_routePathMutex);
  return g_routePath;
}

bool ParseHex(const std::string& text, unsigned long& value) {
  if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return false;
  }
  value = std::stoul(text, nullptr, 16);
  return true;
}

}  // namespace

std::map<std::string, std::string> RouteTable::DefaultGateways() {
  std::map<std::string, std::string> gateways;
  std::ifstream in(RoutePath());
  std::string line;
  std::getline(in, line);  // the column headings
  for (int count = 0; count < kMaxLines && std::getline(in, line); ++count) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) {
      continue;
    }
    unsigned long destinationValue = 0, gatewayValue = 0, flagsValue = 0, maskValue = 0;
    if (!ParseHex(destination, destinationValue) || !ParseHex(gateway, gatewayValue) || !ParseHex(flags, flagsValue) ||
        !ParseHex(mask, maskValue)) {
      continue;
    }
    const bool isDefault = destinationValue == 0 && maskValue == 0;
    if (!isDefault || (flagsValue & (kRouteUp | kRouteGateway)) != (kRouteUp | kRouteGateway) ||
        gateways.count(name) != 0) {
      continue;
    }
    // The kernel prints the address as the integer it stores in network byte order.
    in_addr address{};
    address.s_addr = static_cast<in_addr_t>(gatewayValue);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address, text, sizeof(text)) != nullptr) {
      gateways[name] = text;
    }
  }
  return gateways;
}

void RouteTable::SetPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_routePathMutex);
  g_routePath = path.empty() ? kDefaultRoutePath : path;
}

}  // namespace platform
