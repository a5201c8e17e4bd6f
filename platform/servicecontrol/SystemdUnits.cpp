#include "platform/servicecontrol/SystemdUnits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/systemtool/SystemTool.h"

namespace platform {
namespace {

constexpr char kSystemctl[] = "systemctl";
constexpr mode_t kUnitFileMode = 0644;
constexpr char kUnitDescriptionKey[] = "Description=";

constexpr std::array<std::pair<std::string_view, ServiceStartType>, 11> kUnitFileStates = {{
    {"enabled", ServiceStartType::Automatic},
    {"enabled-runtime", ServiceStartType::Automatic},
    {"linked", ServiceStartType::Manual},
    {"linked-runtime", ServiceStartType::Manual},
    {"alias", ServiceStartType::Manual},
    {"static", ServiceStartType::Manual},
    {"indirect", ServiceStartType::Manual},
    {"disabled", ServiceStartType::Manual},
    {"generated", ServiceStartType::Manual},
    {"masked", ServiceStartType::Disabled},
    {"masked-runtime", ServiceStartType::Disabled},
}};

constexpr std::array<std::pair<std::string_view, ServiceState>, 6> kActiveStates = {{
    {"active", ServiceState::Running},
    {"reloading", ServiceState::Running},
    {"activating", ServiceState::StartPending},
    {"deactivating", ServiceState::StopPending},
    {"inactive", ServiceState::Stopped},
    {"failed", ServiceState::Stopped},
}};

bool IsUnitName(const std::string& name) {
  return !name.empty() && name.size() <= 200 &&
         name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:_.-") ==
             std::string::npos;
}

std::string UnitOf(const ServiceHandle& handle) { return handle.name + ".service"; }

std::string UnitFile(const std::string& serviceName) {
  return SystemdUnits::UnitFolder() + "/" + serviceName + ".service";
}

// The unit's properties from "systemctl show"; false when systemctl fails.
bool Show(const std::string& unit, std::map<std::string, std::string>& properties) {
  std::string output;
  if (SystemTool::Run(kSystemctl, {"show", "--property=LoadState,UnitFileState,ActiveState,MainPID", "--", unit},
                      output) != 0) {
    return false;
  }
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      properties[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return true;
}

bool ShowOne(const ServiceHandle& handle, const char* property, std::string& value) {
  std::map<std::string, std::string> properties;
  if (!Show(UnitOf(handle), properties) || properties.count(property) == 0) {
    return false;
  }
  value = properties[property];
  return true;
}

template <typename Value, size_t N>
bool ReadShownNamed(const ServiceHandle& handle, const char* property,
                    const std::array<std::pair<std::string_view, Value>, N>& names, Value& value) {
  std::string text;
  if (!ShowOne(handle, property, text)) {
    return false;
  }
  for (const auto& [name, named] : names) {
    if (text == name) {
      value = named;
      return true;
    }
  }
  CLOG(WARNING) << "unit " << UnitOf(handle) << ": " << property << " \"" << text << "\" not known";
  return false;
}

bool Systemctl(const std::vector<std::string>& arguments) { return SystemTool::Run(kSystemctl, arguments) == 0; }

// A path ExecStart takes quoted as it stands: absolute, without quotes, backslashes or control
// characters; "%" and "$" are the unit's own escapes and are doubled.
std::string ExecPath(const std::string& path) {
  if (path.empty() || path.front() != '/') {
    return std::string();
  }
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return std::string();
    }
    if (c == '%' || c == '$') {
      quoted += c;
    }
    quoted += c;
  }
  return quoted + "\"";
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Replaces the file through a temporary one beside it.
bool WriteUnitFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  bool ok = ::fchmod(fd, kUnitFileMode) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    done += ok ? static_cast<size_t>(n) : 0;
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string SystemdUnits::UnitFolder() {
  const char* folder = std::getenv("CORVANE_SYSTEMD_UNIT_FOLDER");
  return folder != nullptr && *folder == '/' ? folder : "/etc/systemd/system";
}

std::string SystemdUnits::UnitText(const std::string& description, const std::string& imagePath) {
  const std::string exec = ExecPath(imagePath);
  if (exec.empty() || HasLineBreak(description)) {
    return std::string();
  }
  return "[Unit]\n"
         "Description=" +
         description +
         "\n"
         "Wants=network-online.target\n"
         "After=network-online.target\n"
         "\n"
         "[Service]\n"
         "Type=simple\n"
         "ExecStart=" +
         exec +
         "\n"
         "Restart=on-failure\n"
         "RestartSec=10\n"
         "PrivateTmp=yes\n"
         "NoNewPrivileges=yes\n"
         "ProtectKernelTunables=yes\n"
         "ProtectKernelModules=yes\n"
         "ProtectKernelLogs=yes\n"
         "ProtectControlGroups=yes\n"
         "ProtectClock=yes\n"
         "ProtectHostname=yes\n"
         "RestrictRealtime=yes\n"
         "RestrictNamespaces=yes\n"
         "LockPersonality=yes\n"
         "SystemCallArchitectures=native\n"
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

bool SystemdUnits::Open(const std::string& serviceName, ServiceHandle& handle) const {
  if (!IsUnitName(serviceName)) {
    return false;
  }
  std::map<std::string, std::string> properties;
  if (!Show(serviceName + ".service", properties) || properties["LoadState"] != "loaded") {
    return false;
  }
  handle.name = serviceName;
  return true;
}

bool SystemdUnits::QueryStartType(const ServiceHandle& handle, ServiceStartType& startType) const {
  return ReadShownNamed(handle, "UnitFileState", kUnitFileStates, startType);
}

bool SystemdUnits::QueryStatus(const ServiceHandle& handle, ServiceStatus& status) const {
  status.waitHintMs = 0;
  status.checkPoint = 0;
  return ReadShownNamed(handle, "ActiveState", kActiveStates, status.state);
}

bool SystemdUnits::ChangeStartType(const ServiceHandle& handle, ServiceStartType startType) const {
  const std::string unit = UnitOf(handle);
  switch (startType) {
    case ServiceStartType::Disabled:
      return Systemctl({"mask", "--", unit});
    case ServiceStartType::Manual:
      return Systemctl({"unmask", "--", unit}) && Systemctl({"disable", "--", unit});
    default:
      return Systemctl({"unmask", "--", unit}) && Systemctl({"enable", "--", unit});
  }
}

bool SystemdUnits::Create(const std::string& serviceName, const std::string& displayName, const std::string& imagePath,
                          ServiceStartType startType, ServiceHandle& handle) const {
  ServiceHandle existing;
  if (!IsUnitName(serviceName) || Open(serviceName, existing)) {
    CLOG(WARNING) << "service " << serviceName << " is no unit name or exists already";
    return false;
  }
  const std::string text = UnitText(displayName, imagePath);
  if (text.empty()) {
    CLOG(WARNING) << "service " << serviceName << ": a unit cannot run " << imagePath;
    return false;
  }
  const std::string file = UnitFile(serviceName);
  if (!KnownFolders::EnsureDirectory(UnitFolder()) || !WriteUnitFile(file, text)) {
    CLOG(WARNING) << "cannot write " << file;
    return false;
  }
  handle.name = serviceName;
  const bool automatic = startType == ServiceStartType::Automatic || startType == ServiceStartType::Boot ||
                         startType == ServiceStartType::System;
  if (!Systemctl({"daemon-reload"}) || (automatic && !Systemctl({"enable", "--", UnitOf(handle)}))) {
    CLOG(WARNING) << "systemd did not take " << file << ", removed again";
    ::unlink(file.c_str());
    Systemctl({"daemon-reload"});
    return false;
  }
  return true;
}

bool SystemdUnits::ChangeDescription(const ServiceHandle& handle, const std::string& description) const {
  const std::string file = UnitFile(handle.name);
  std::ifstream in(file);
  if (!in || HasLineBreak(description)) {
    return false;
  }
  std::string text;
  bool replaced = false;
  for (std::string line; std::getline(in, line);) {
    if (!replaced && line.rfind(kUnitDescriptionKey, 0) == 0) {
      line = kUnitDescriptionKey + description;
      replaced = true;
    }
    text += line + "\n";
  }
  return replaced && WriteUnitFile(file, text) && Systemctl({"daemon-reload"});
}

bool SystemdUnits::Start(const ServiceHandle& handle) const { return Systemctl({"start", "--", UnitOf(handle)}); }

bool SystemdUnits::ReportStatus(const ServiceHandle&, ServiceState, pid_t) const { return true; }

bool SystemdUnits::QueryPid(const ServiceHandle& handle, pid_t& pid) const {
  std::string text;
  if (!ShowOne(handle, "MainPID", text) || text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  pid = static_cast<pid_t>(std::stol(text));
  return true;
}

}  // namespace platform
