#include "core/netenv/NetworkUtils.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"
#include "platform/net/Adapters.h"
#include "platform/net/DnsConfig.h"
#include "platform/net/Wireless.h"
#include "platform/process/Process.h"

namespace {

constexpr const char* kConnectionEditor = "/usr/bin/nm-connection-editor";
constexpr const char* kControlCenter = "/usr/bin/gnome-control-center";

std::mutex g_runnerMutex;
NetworkUtils::CommandRunner g_runner;

// Settings programs stay open until the user closes them, so nobody waits for them here; a
// detached waiter only reaps the child.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  if (!platform::Process::Start(program, arguments, pid)) {
    return false;
  }
  std::thread([pid] {
    int exitCode = 0;
    platform::Process::Wait(pid, -1, exitCode);
  }).detach();
  return true;
}

// Starts the first program of `choices` that can be started (an absolute path and its arguments):
// a desktop has one settings program or another. False when none could.
bool RunFirst(const std::vector<std::vector<std::string>>& choices) {
  NetworkUtils::CommandRunner runner;
  {
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    runner = g_runner;
  }
  for (const std::vector<std::string>& choice : choices) {
    const std::vector<std::string> arguments(choice.begin() + 1, choice.end());
    if (runner ? runner(choice.front(), arguments) : StartDetached(choice.front(), arguments)) {
      return true;
    }
    CLOG(WARNING) << "cannot start " << choice.front();
  }
  return false;
}

// The first wireless interface, or false after logging why there is none to ask.
bool FirstWirelessInterface(platform::WirelessProvider& provider, std::string& name) {
  std::vector<std::string> names;
  const int error = provider.EnumInterfaces(names);
  if (error != 0) {
    CLOG(INFO) << "WlanEnumInterfaces failed with error: " << error;
    return false;
  }
  if (names.empty()) {
    return false;
  }
  name = names.front();
  return true;
}

bool AvailableNetworks(std::vector<platform::WirelessNetwork>& networks) {
  const std::shared_ptr<platform::WirelessProvider> provider = platform::Wireless::Provider();
  std::string name;
  if (!FirstWirelessInterface(*provider, name)) {
    return false;
  }
  const int error = provider->GetAvailableNetworkList(name, networks);
  if (error != 0) {
    CLOG(INFO) << "WlanGetAvailableNetworkList failed with error: " << error;
    return false;
  }
  return true;
}

std::string ToUpper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool IsNetworkClass(const platform::Guid& classGuid) {
  const platform::Guid& network = NetworkAdapterClassGuid();
  return classGuid.data1 == network.data1 && classGuid.data2 == network.data2 && classGuid.data3 == network.data3 &&
         classGuid.data4 == network.data4;
}

}  // namespace

bool NetworkUtils::HasWirelessAdapters() {
  std::string name;
  return FirstWirelessInterface(*platform::Wireless::Provider(), name);
}

bool NetworkUtils::HasAvailableWirelessNetwork() {
  std::vector<platform::WirelessNetwork> networks;
  return AvailableNetworks(networks) && !networks.empty();
}

std::wstring NetworkUtils::GetConnectedWirelessNetwork() {
  std::vector<platform::WirelessNetwork> networks;
  if (!AvailableNetworks(networks)) {
    return std::wstring();
  }
  for (const platform::WirelessNetwork& network : networks) {
    if (network.connected) {
      return CommonUtils::Utf8ToWide(network.ssid.substr(0, 32));
    }
  }
  return std::wstring();
}

std::wstring NetworkUtils::GetAdapterDnsSuffix() { return CommonUtils::Utf8ToWide(platform::DnsConfig::Suffix()); }

bool NetworkUtils::IsPhysicalAdapterWithGateway(const std::string& gateway) {
  if (gateway.empty()) {
    return false;
  }
  for (const platform::Adapter& adapter : platform::Adapters::List()) {
    if (adapter.physical && ::strcasecmp(adapter.gateway.c_str(), gateway.c_str()) == 0) {
      return true;
    }
  }
  return false;
}

bool NetworkUtils::IsPhysicalNetworkDevice(const std::wstring& hardwareId) {
  std::wstring description;
  if (!GetDeviceDescription(hardwareId, description, nullptr)) {
    return false;
  }
  const std::string upper = ToUpper(CommonUtils::WideToAnsi(description));
  if (upper.find("VMWARE") != std::string::npos || upper.find("BLUETOOTH") != std::string::npos) {
    return false;
  }
  const std::string wanted = CommonUtils::WideToAnsi(hardwareId);
  for (const platform::Adapter& adapter : platform::Adapters::List()) {
    if (adapter.physical && ::strcasecmp(adapter.hardwareId.c_str(), wanted.c_str()) == 0) {
      return true;
    }
  }
  return false;
}

bool NetworkUtils::OpenWirelessSettings() {
  if (!HasWirelessAdapters()) {
    return RunFirst({{kConnectionEditor}});
  }
  return RunFirst({{kControlCenter, "wifi"}, {kConnectionEditor}});
}

bool NetworkUtils::OpenNetworkAndSharingCenter() {
  return RunFirst({{kControlCenter, "network"}, {kConnectionEditor}});
}

void NetworkUtils::SetCommandRunnerForTesting(CommandRunner runner) {
  std::lock_guard<std::mutex> lock(g_runnerMutex);
  g_runner = std::move(runner);
}

const platform::Guid& NetworkAdapterClassGuid() {
  static const platform::Guid guid{0x4D36E972, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
  return guid;
}

bool GetClassHardwareIds(std::set<std::string>& ids, const platform::Guid& classGuid) {
  if (!IsNetworkClass(classGuid)) {
    CLOG(WARNING) << "unknown device class";
    return false;
  }
  for (const platform::Adapter& adapter : platform::Adapters::List()) {
    if (!adapter.hardwareId.empty()) {
      ids.insert(adapter.hardwareId);
    }
  }
  return true;
}

bool GetDeviceDescription(const std::wstring& hardwareId, std::wstring& description, const platform::Guid* classGuid) {
  const std::string wanted = ToUpper(CommonUtils::WideToAnsi(hardwareId));
  if (wanted.size() < 9 || wanted.size() > 259 || (classGuid != nullptr && !IsNetworkClass(*classGuid))) {
    return false;
  }
  for (const platform::Adapter& adapter : platform::Adapters::List()) {
    if (!adapter.hardwareId.empty() && ToUpper(adapter.hardwareId).find(wanted) != std::string::npos) {
      description = CommonUtils::AnsiToWide(adapter.description);
      return true;
    }
  }
  return false;
}
