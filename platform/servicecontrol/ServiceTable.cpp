#include "platform/servicecontrol/ServiceTable.h"

#include <strings.h>

#include <thread>

#include <array>
#include <string_view>
#include <utility>

#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/process/Process.h"

namespace platform {
namespace {

constexpr char kStartTypeKey[] = "StartType";
constexpr char kStateKey[] = "State";
constexpr char kWaitHintKey[] = "WaitHint";
constexpr char kCheckPointKey[] = "CheckPoint";
constexpr char kDisplayNameKey[] = "DisplayName";
constexpr char kDescriptionKey[] = "Description";
constexpr char kImagePathKey[] = "ImagePath";
constexpr char kPidKey[] = "Pid";
constexpr mode_t kTableFileMode = 0644;

constexpr std::array<std::pair<ServiceStartType, std::string_view>, 5> kStartTypeNames = {{
    {ServiceStartType::Boot, "boot"},
    {ServiceStartType::System, "system"},
    {ServiceStartType::Automatic, "auto"},
    {ServiceStartType::Manual, "demand"},
    {ServiceStartType::Disabled, "disabled"},
}};

constexpr std::array<std::pair<ServiceState, std::string_view>, 7> kStateNames = {{
    {ServiceState::Stopped, "stopped"},
    {ServiceState::StartPending, "start_pending"},
    {ServiceState::StopPending, "stop_pending"},
    {ServiceState::Running, "running"},
    {ServiceState::ContinuePending, "continue_pending"},
    {ServiceState::PausePending, "pause_pending"},
    {ServiceState::Paused, "paused"},
}};

template <typename Value, size_t N>
bool ReadNamed(const ServiceHandle& handle, const char* key,
               const std::array<std::pair<Value, std::string_view>, N>& names, Value& value) {
  std::string text;
  if (!IniFile::ReadString(ServiceTable::TableFile(), handle.name, key, text)) {
    return false;
  }
  for (const auto& [named, name] : names) {
    if (text == name) {
      value = named;
      return true;
    }
  }
  CLOG(WARNING) << "service " << handle.name << ": unreadable " << key << " \"" << text << "\"";
  return false;
}

template <typename Value, size_t N>
std::string NameOf(Value value, const std::array<std::pair<Value, std::string_view>, N>& names) {
  for (const auto& [named, name] : names) {
    if (named == value) {
      return std::string(name);
    }
  }
  return std::string();
}

// A missing number reads 0; one that is not a plain decimal number fails.
bool ReadNumber(const ServiceHandle& handle, const char* key, uint32_t& value) {
  std::string text;
  if (!IniFile::ReadString(ServiceTable::TableFile(), handle.name, key, text)) {
    value = 0;
    return true;
  }
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
    CLOG(WARNING) << "service " << handle.name << ": unreadable " << key << " \"" << text << "\"";
    return false;
  }
  value = static_cast<uint32_t>(std::stoul(text));
  return true;
}

bool Write(const ServiceHandle& handle, const char* key, const std::string& text) {
  return IniFile::WriteString(ServiceTable::TableFile(), handle.name, key, text, kTableFileMode);
}

}  // namespace

std::string ServiceTable::TableFile() { return KnownFolders::SystemRoot() + "/services/services.ini"; }

bool ServiceTable::Open(const std::string& serviceName, ServiceHandle& handle) const {
  for (const std::string& section : IniFile::ReadSectionNames(TableFile())) {
    if (section.size() == serviceName.size() && ::strcasecmp(section.c_str(), serviceName.c_str()) == 0) {
      handle.name = section;
      return true;
    }
  }
  return false;
}

bool ServiceTable::QueryStartType(const ServiceHandle& handle, ServiceStartType& startType) const {
  return ReadNamed(handle, kStartTypeKey, kStartTypeNames, startType);
}

bool ServiceTable::QueryStatus(const ServiceHandle& handle, ServiceStatus& status) const {
  return ReadNamed(handle, kStateKey, kStateNames, status.state) &&
         ReadNumber(handle, kWaitHintKey, status.waitHintMs) && ReadNumber(handle, kCheckPointKey, status.checkPoint);
}

bool ServiceTable::ChangeStartType(const ServiceHandle& handle, ServiceStartType startType) const {
  return Write(handle, kStartTypeKey, NameOf(startType, kStartTypeNames));
}

bool ServiceTable::Create(const std::string& serviceName, const std::string& displayName, const std::string& imagePath,
                          ServiceStartType startType, ServiceHandle& handle) const {
  ServiceHandle existing;
  if (serviceName.empty() || Open(serviceName, existing)) {
    CLOG(WARNING) << "service " << serviceName << " exists already";
    return false;
  }
  if (imagePath.empty() || imagePath.front() != '/') {
    CLOG(WARNING) << "service " << serviceName << ": program path is not absolute: " << imagePath;
    return false;
  }
  if (!KnownFolders::EnsureDirectory(KnownFolders::SystemRoot() + "/services")) {
    CLOG(WARNING) << "no folder for the service table " << TableFile();
    return false;
  }
  handle.name = serviceName;
  return Write(handle, kDisplayNameKey, displayName) && Write(handle, kImagePathKey, imagePath) &&
         ChangeStartType(handle, startType) && Write(handle, kStateKey, NameOf(ServiceState::Stopped, kStateNames));
}

bool ServiceTable::ChangeDescription(const ServiceHandle& handle, const std::string& description) const {
  return Write(handle, kDescriptionKey, description);
}

bool ServiceTable::Start(const ServiceHandle& handle) const {
  ServiceStartType startType;
  ServiceStatus status;
  if (!QueryStartType(handle, startType) || startType == ServiceStartType::Disabled ||
      !QueryStatus(handle, status) || status.state != ServiceState::Stopped) {
    return false;
  }
  std::string program;
  if (!IniFile::ReadString(TableFile(), handle.name, kImagePathKey, program)) {
    return Write(handle, kCheckPointKey, "0") && Write(handle, kStateKey, NameOf(ServiceState::Running, kStateNames));
  }
  pid_t pid = 0;
  if (program.empty() || program.front() != '/' || !Process::StartDaemon(program, {}, "/", pid)) {
    CLOG(WARNING) << "service " << handle.name << ": cannot start " << program;
    return false;
  }
  // Reaped while this process lives; after that the service's program is left to init.
  std::thread([pid] {
    int exitCode = 0;
    Process::Wait(pid, -1, exitCode);
  }).detach();
  return Write(handle, kCheckPointKey, "0") && ReportStatus(handle, ServiceState::Running, pid);
}

bool ServiceTable::ReportStatus(const ServiceHandle& handle, ServiceState state, pid_t pid) const {
  return Write(handle, kPidKey, std::to_string(pid)) && Write(handle, kStateKey, NameOf(state, kStateNames));
}

bool ServiceTable::QueryPid(const ServiceHandle& handle, pid_t& pid) const {
  uint32_t value = 0;
  if (!ReadNumber(handle, kPidKey, value)) {
    return false;
  }
  pid = static_cast<pid_t>(value);
  return true;
}

}  // namespace platform
