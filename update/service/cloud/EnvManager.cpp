#include "update/service/cloud/EnvManager.h"

#include <json/json.h>

#include <fstream>

#include "core/analytics/UserAnalytics.h"
#include "core/utils/CommonUtils.h"
#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"
#include "update/service/cloud/VeskUpdate.h"
#include "update/service/common/ServiceFiles.h"

namespace {

constexpr char kTestFileName[] = "VeskUpdate.test";
constexpr char kRestoreRunningEvent[] = "VU_Restore_Software_Running";
// A restore-list document larger than this is not read.
constexpr size_t kMaxRestoreDocumentSize = 64 * 1024;

const char* const kBuiltInRestoreSoftware[] = {"PsFunctionService.exe", "PowerRemind.exe", "FrzState2k.exe",
                                                "DFLocker64.exe",        "DFServ.exe",      "DFServerService.exe"};
const char* const kVirtualMacPrefixes[] = {"00:0C:29", "00:50:56", "00:05:69", "00:03:FF",
                                           "00:1C:42", "00:0F:4B", "00:16:3E", "08:00:27"};

}  // namespace

EnvManager& EnvManager::Instance() {
  static EnvManager instance(CommonUtils::GetModuleDirectory());
  return instance;
}

EnvManager::EnvManager(std::string programFolder)
    : programFolder_(std::move(programFolder)),
      restoreSoftware_(std::begin(kBuiltInRestoreSoftware), std::end(kBuiltInRestoreSoftware)) {}

bool EnvManager::QueryRestoreSoftwareList() {
  CLOG(INFO) << "------------------Begin QueryRestoreSoftwareList------------------";
  std::string document;
  VeskUpdate::QueryCirrovaOnlineConfig(document);
  if (!AddRestoreSoftwareNames(document)) {
    CLOG(ERROR) << "QueryRestoreSoftwareList error: catched";
    return false;
  }
  CLOG(INFO) << "------------------End QueryRestoreSoftwareList------------------";
  return true;
}

bool EnvManager::AddRestoreSoftwareNames(const std::string& document) {
  Json::Value root;
  if (document.size() > kMaxRestoreDocumentSize || !JsonTextReader::Parse(document, root) || !root.isObject() ||
      !root["restoreSoftware"].isArray()) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Json::Value& entry : root["restoreSoftware"]) {
    if (!entry.isObject() || !entry["processName"].isString()) {
      return false;
    }
    const std::string name = entry["processName"].asString();
    if (!ServiceFiles::IsPlainName(name) || restoreSoftware_.size() >= kMaxRestoreNames) {
      CLOG(WARNING) << "RestoreSoftware Name dropped: " << name.substr(0, 300);
      continue;
    }
    CLOG(INFO) << "RestoreSoftware Name\xEF\xBC\x9A" << name;
    restoreSoftware_.push_back(name);
  }
  return true;
}

std::vector<std::string> EnvManager::RestoreSoftwareList() {
  std::lock_guard<std::mutex> lock(mutex_);
  return restoreSoftware_;
}

bool EnvManager::CheckRestoreSotfwareExist() {
  for (const std::string& name : RestoreSoftwareList()) {
    if (FindProcess(name) != 0) {
      CLOG(INFO) << "RestoreSoftware exists:" << name;
      UserAnalytics::Accumulate(kRestoreRunningEvent, "");
      return true;
    }
  }
  return false;
}

bool EnvManager::InitLocalMac() {
  std::string mac = ReadTestID();
  if (mac.empty()) {
    mac = SelectPhysicalMac();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  localMac_ = mac;
  macKnown_ = true;
  CLOG(INFO) << "InitLocalMac:" << mac;
  return !mac.empty();
}

std::string EnvManager::GetLocalMac() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (macKnown_) {
      return localMac_;
    }
  }
  InitLocalMac();
  std::lock_guard<std::mutex> lock(mutex_);
  return localMac_;
}

std::string EnvManager::ReadTestID() {
  const std::string path = programFolder_ + "/" + kTestFileName;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::string();
  }
  std::string text(kMaxTestFileSize + 1, '\0');
  file.read(&text[0], static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(file.gcount()));
  if (text.size() > kMaxTestFileSize) {
    CLOG(WARNING) << "test file:" << path << " is larger than " << kMaxTestFileSize << " bytes, ignored";
    return std::string();
  }
  text = text.substr(0, text.find('\0'));
  CLOG(INFO) << "test file:" << path << " | test id:" << text;
  return text;
}

uint32_t EnvManager::FindProcess(const std::string& name) { return CommonUtils::FindProcessIdByName(name); }

std::set<std::string> EnvManager::ListNetworkConnections() { return CommonUtils::GetNetworkConnectionGuids(); }

std::string EnvManager::FormatAdapterMac(const std::string& guid) { return CommonUtils::GetAdapterMacAddress(guid, ":"); }

std::string EnvManager::SelectPhysicalMac() {
  std::string mac;
  for (const std::string& guid : ListNetworkConnections()) {
    mac = FormatAdapterMac(guid);
    if (!mac.empty() && !IsVirtualMac(mac)) {
      break;
    }
  }
  return mac;
}

bool EnvManager::IsVirtualMac(const std::string& mac) {
  for (const char* prefix : kVirtualMacPrefixes) {
    if (mac.find(prefix) != std::string::npos) {
      return true;
    }
  }
  return false;
}
