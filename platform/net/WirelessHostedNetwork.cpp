#include <cerrno>
#include <sstream>

#include "platform/net/CommandOutput.h"
#include "platform/net/NetworkManagerWireless.h"
#include "platform/net/Wireless.h"

namespace platform {
namespace {

constexpr size_t kMaxOutputBytes = 64 * 1024;
constexpr long kTimeoutMs = 5000;
constexpr char kWifiType[] = "802-11-wireless";

}  // namespace

int WirelessProvider::GetHostedNetworkInterface(std::string& interfaceName) {
  (void)interfaceName;
  return ENOTSUP;
}

int NetworkManagerWireless::GetHostedNetworkInterface(std::string& interfaceName) {
  std::string output;
  const int exitCode = CommandOutput::Run(state_->nmcliPath,
                                          {"-t", "-f", "UUID,TYPE,DEVICE", "connection", "show", "--active"},
                                          kMaxOutputBytes, kTimeoutMs, output);
  if (exitCode != 0) {
    return exitCode < 0 ? EIO : exitCode;
  }
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string uuid, type, device;
    if (!std::getline(fields, uuid, ':') || !std::getline(fields, type, ':') || !std::getline(fields, device) ||
        type != kWifiType || device.empty()) {
      continue;
    }
    std::string mode;
    if (CommandOutput::Run(state_->nmcliPath, {"-g", "802-11-wireless.mode", "connection", "show", "uuid", uuid},
                           kMaxOutputBytes, kTimeoutMs, mode) == 0 &&
        mode.rfind("ap", 0) == 0) {
      interfaceName = device;
      return 0;
    }
  }
  return ENOENT;
}

}  // namespace platform
