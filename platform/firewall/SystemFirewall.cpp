#include "platform/firewall/SystemFirewall.h"

#include <sstream>
#include <string>

#include "platform/log/Log.h"
#include "platform/systemtool/SystemTool.h"

namespace platform {
namespace {

constexpr char kFirewallCmd[] = "firewall-cmd";
constexpr char kUfw[] = "ufw";

std::string FirewalldServiceArgument(const char* option) {
  return std::string(option) + "=" + SystemFirewall::kFirewalldService;
}

bool UfwStatus(std::string& output) { return SystemTool::Run(kUfw, {"status"}, output) == 0; }

bool UfwActive() {
  std::string output;
  return UfwStatus(output) && output.rfind("Status: active", 0) == 0;
}

// A rule line of "ufw status" for our application: its name, blanks, then ALLOW.
bool UfwAllowsApplication() {
  std::string output;
  if (!UfwStatus(output)) {
    return false;
  }
  const std::string name = SystemFirewall::kUfwApplication;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0 ||
        (line[name.size()] != ' ' && line[name.size()] != '\t')) {
      continue;
    }
    std::istringstream words(line.substr(name.size()));
    std::string action;
    if (words >> action && action == "ALLOW") {
      return true;
    }
  }
  return false;
}

// Our service in any zone of firewalld's lasting configuration, or named by a rich rule there (the
// administrator's way to admit only the classroom network).
bool FirewalldAdmitsService() {
  std::string output;
  if (SystemTool::Run(kFirewallCmd, {"--permanent", "--list-all-zones"}, output) != 0) {
    return false;
  }
  const std::string service = SystemFirewall::kFirewalldService;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("service name=\"" + service + "\"") != std::string::npos) {
      return true;
    }
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "services:") {
      continue;
    }
    while (words >> word) {
      if (word == service) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

FirewallKind SystemFirewall::Running() {
  std::string state;
  if (SystemTool::Run(kFirewallCmd, {"--state"}, state) == 0) {
    return FirewallKind::Firewalld;
  }
  return UfwActive() ? FirewallKind::Ufw : FirewallKind::None;
}

bool SystemFirewall::PortsOpen(FirewallKind kind) {
  switch (kind) {
    case FirewallKind::Firewalld:
      return SystemTool::Run(kFirewallCmd, {FirewalldServiceArgument("--query-service")}) == 0 ||
             FirewalldAdmitsService();
    case FirewallKind::Ufw:
      return UfwAllowsApplication();
    default:
      return false;
  }
}

bool SystemFirewall::OpenPorts(FirewallKind kind) {
  bool opened = false;
  switch (kind) {
    case FirewallKind::Firewalld:
      // The permanent setting outlives a reload or a reboot; the runtime one takes effect now.
      opened = SystemTool::Run(kFirewallCmd, {"--permanent", FirewalldServiceArgument("--add-service")}) == 0 &&
               SystemTool::Run(kFirewallCmd, {FirewalldServiceArgument("--add-service")}) == 0;
      break;
    case FirewallKind::Ufw:
      opened = SystemTool::Run(kUfw, {"allow", kUfwApplication}) == 0;
      break;
    default:
      break;
  }
  CLOG(INFO) << "the phone's ports " << (opened ? "opened" : "not opened");
  return opened;
}

}  // namespace platform
