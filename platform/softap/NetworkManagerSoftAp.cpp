#include "platform/softap/NetworkManagerSoftAp.h"

#include <unistd.h>

#include <cctype>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/net/CommandOutput.h"
#include "platform/softap/SoftApLibrary.h"
#include "platform/softap/SoftApPasswordFile.h"

namespace platform {
namespace {

constexpr int kStarted = 0;
// The machine has a Wi-Fi adapter that is switched off or not ready: turning it on may help.
constexpr int kAdapterNotStarted = 1;
// Nothing here can be an access point (no NetworkManager, no Wi-Fi adapter, none with access point
// mode): neither turning anything on nor a restart helps.
constexpr int kUnsupported = 3;
constexpr int kFailed = -1;
// nmcli's exit code when NetworkManager does not run.
constexpr int kNmcliNoNetworkManager = 8;
constexpr size_t kMaxNmcliOutput = 256 * 1024;

// nmcli's terse fields: split at unescaped ':', escapes undone.
std::vector<std::string> TerseFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      fields.back().push_back(line[++i]);
    } else if (line[i] == ':') {
      fields.emplace_back();
    } else {
      fields.back().push_back(line[i]);
    }
  }
  return fields;
}

// A name the kernel gives an interface; anything else is not put into a ruleset or a command.
bool PlainInterfaceName(const std::string& name) {
  if (name.empty() || name.size() > 15) {
    return false;
  }
  for (const unsigned char c : name) {
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

bool AnyWiFiDevice(const std::string& deviceStatus) {
  std::istringstream lines(deviceStatus);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = TerseFields(line);
    if (fields.size() >= 2 && fields[1] == "wifi") {
      return true;
    }
  }
  return false;
}

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \r\n\t");
  const size_t end = text.find_last_not_of(" \r\n\t");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

}  // namespace

NetworkManagerSoftAp::NetworkManagerSoftAp(std::string nmcliPath, std::string nftPath, long nmcliTimeoutMs,
                                           long watchPeriodMs)
    : nmcliPath_(std::move(nmcliPath)),
      nmcliTimeoutMs_(nmcliTimeoutMs),
      watchPeriod_(watchPeriodMs),
      firewall_(std::move(nftPath)) {}

NetworkManagerSoftAp::~NetworkManagerSoftAp() { EndWatcher(); }

int NetworkManagerSoftAp::Init(const std::string&) {
  EndWatcher();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = false;
  }
  watcher_ = std::thread(&NetworkManagerSoftAp::Watch, this);
  return 0;
}

// NetworkManager's shared mode serves DHCP itself.
int NetworkManagerSoftAp::EnableDHCPServer() { return 0; }

int NetworkManagerSoftAp::EnableICS() {
  share_ = true;
  return 0;
}

int NetworkManagerSoftAp::DisableICS() {
  share_ = false;
  return 0;
}

std::string NetworkManagerSoftAp::UsableWiFiDevice(const std::string& deviceStatus) {
  std::istringstream lines(deviceStatus);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = TerseFields(line);
    if (fields.size() >= 3 && fields[1] == "wifi" && fields[2] != "unavailable" && fields[2] != "unmanaged" &&
        PlainInterfaceName(fields[0])) {
      return fields[0];
    }
  }
  return std::string();
}

int NetworkManagerSoftAp::Run(const std::string& ssid, const std::string& password) {
  std::lock_guard<std::mutex> lock(mutex_);
  TakeDown();
  if (::access(nmcliPath_.c_str(), X_OK) != 0) {
    CLOG(WARNING) << "no NetworkManager: " << nmcliPath_ << " cannot be run";
    return kUnsupported;
  }
  std::string output;
  const int radio = Nmcli({"-t", "radio", "wifi"}, output);
  if (radio == kNmcliNoNetworkManager) {
    CLOG(WARNING) << "NetworkManager does not run";
    return kUnsupported;
  }
  if (radio != 0) {
    return kFailed;
  }
  const bool radioOn = Trimmed(output) == "enabled";
  if (Nmcli({"-t", "-f", "DEVICE,TYPE,STATE", "device", "status"}, output) != 0) {
    return kFailed;
  }
  // A machine without Wi-Fi says so whatever its radio switch says.
  if (!AnyWiFiDevice(output)) {
    CLOG(WARNING) << "no Wi-Fi device";
    return kUnsupported;
  }
  if (!radioOn) {
    CLOG(WARNING) << "the Wi-Fi radio is off";
    return kAdapterNotStarted;
  }
  const std::string device = UsableWiFiDevice(output);
  if (device.empty()) {
    CLOG(WARNING) << "no usable Wi-Fi device";
    return kAdapterNotStarted;
  }
  if (Nmcli({"-t", "-f", "WIFI-PROPERTIES.AP", "device", "show", device}, output) != 0) {
    return kFailed;
  }
  const std::vector<std::string> ap = TerseFields(Trimmed(output));
  if (ap.size() < 2 || ap[1] != "yes") {
    CLOG(WARNING) << device << " cannot be an access point";
    return kUnsupported;
  }
  if (!share_ && !firewall_.BlockForwarding(device)) {
    return kFailed;
  }
  if (Nmcli({"connection", "add", "type", "wifi", "ifname", device, "con-name", kProfileName, "autoconnect", "no",
             "ssid", ssid, "802-11-wireless.mode", "ap", "ipv4.method", "shared", "ipv6.method", "ignore",
             "802-11-wireless-security.key-mgmt", "wpa-psk", "802-11-wireless-security.proto", "rsn",
             "802-11-wireless-security.pairwise", "ccmp", "802-11-wireless-security.group", "ccmp",
             "802-11-wireless-security.psk-flags", "2"},
            output) != 0) {
    firewall_.Remove();
    return kFailed;
  }
  int upResult = kFailed;
  {
    const SoftApPasswordFile passwordFile(password);
    if (!passwordFile.Path().empty()) {
      upResult = Nmcli({"connection", "up", "id", kProfileName, "passwd-file", passwordFile.Path()}, output);
    }
  }
  if (upResult != 0) {
    TakeDown();
    return kFailed;
  }
  up_ = true;
  CLOG(INFO) << "hotspot up on " << device << (share_ ? ", shared" : ", not routed");
  return kStarted;
}

int NetworkManagerSoftAp::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!up_) {
    return 0;  // none of ours is up
  }
  std::string output;
  bool active = true;
  if (Nmcli({"connection", "down", "id", kProfileName}, output) != 0 && (!ProfileActive(active) || active)) {
    CLOG(WARNING) << "the hotspot did not go down";
    return kFailed;
  }
  TakeDown();
  return 0;
}

int NetworkManagerSoftAp::UnInit() {
  EndWatcher();
  return 0;
}

int NetworkManagerSoftAp::Nmcli(const std::vector<std::string>& arguments, std::string& output) const {
  const int exitCode = CommandOutput::Run(nmcliPath_, arguments, kMaxNmcliOutput, nmcliTimeoutMs_, output);
  if (exitCode != 0) {
    CLOG(WARNING) << "nmcli " << arguments[0] << " " << arguments[1] << " failed: " << exitCode;
  }
  return exitCode;
}

bool NetworkManagerSoftAp::ProfileActive(bool& active) const {
  std::string output;
  if (Nmcli({"-t", "-f", "NAME", "connection", "show", "--active"}, output) != 0) {
    return false;
  }
  active = false;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = TerseFields(line);
    active = active || fields[0] == kProfileName;
  }
  return true;
}

// Removes the profile (which takes it down when it is up) and the forwarding block. Under mutex_.
void NetworkManagerSoftAp::TakeDown() {
  up_ = false;
  std::string output;
  Nmcli({"connection", "delete", "id", kProfileName}, output);
  firewall_.Remove();
}

void NetworkManagerSoftAp::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, watchPeriod_, [this] { return ending_; })) {
    bool active = true;
    if (up_ && ProfileActive(active) && !active) {
      TakeDown();
      lock.unlock();
      SoftApLibrary::ReportStopped();
      lock.lock();
    }
  }
}

void NetworkManagerSoftAp::EndWatcher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) {
    watcher_.join();
  }
}

}  // namespace platform
