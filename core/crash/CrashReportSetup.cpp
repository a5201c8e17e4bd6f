#include "core/crash/CrashReportSetup.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/identity/MD5.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "core/netenv/NetworkAdapterKind.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

void CopyField(const std::string& text, char16_t (&field)[CrashReportParams::kTextSize]) {
  const std::u16string units = platform::TextCodec::Utf8ToUtf16(text);
  field[units.copy(field, CrashReportParams::kTextSize - 1)] = u'\0';
}

void ReplaceAll(std::string& text, const std::string& secret) {
  if (secret.empty()) {
    return;
  }
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
    text.replace(at, secret.size(), "***");
  }
}

}  // namespace

CrashReportParams& CrashReportSetup::BuildCrashReportParams(CrashReportParams& params) {
  CopyField(CommonUtils::GetAppKey(), params.appKey);
  CopyField(CommonUtils::GetAppVersion(), params.appVersion);
  CopyField(GetCrashDeviceId(), params.deviceId);
  return params;
}

std::wstring CrashReportSetup::GetCrashDumpFolder() {
  static const std::wstring folder = GetConfigDirectoryW();
  return folder;
}

const wchar_t* CrashReportSetup::GetCrashLogText() {
  static const std::wstring productName = L"Corvane";
  static bool called = false;
  static std::wstring firstText;
  if (called) {
    return productName.c_str();
  }
  called = true;
  try {
    firstText = CommonUtils::Utf8ToWide(WithoutPasswords(ReadNewestInfoLogTail()));
  } catch (...) {
    static const std::wstring empty;
    return empty.c_str();
  }
  return firstText.empty() ? productName.c_str() : firstText.c_str();
}

std::string CrashReportSetup::GetCrashDeviceId() {
  return MD5(GetFirstPhysicalEthernetMac() + CommonUtils::GetAppKey()).ToString();
}

std::string CrashReportSetup::GetFirstPhysicalEthernetMac() {
  for (const auto& [guid, adapter] : CommonUtils::GetNetworkConnections()) {
    if (IsEthernetAdapter(adapter) && IsPhysicalAdapter(adapter)) {
      return CommonUtils::AdapterMacText(adapter, ":");
    }
  }
  return "00:00:00:00:00:00";
}

std::vector<std::string> CrashReportSetup::FindNewestInfoLogs() {
  std::vector<fs::path> logs;
  fs::file_time_type newest = fs::file_time_type::min();
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(GetConfigDirectoryA() + "/logs", ec)) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".log" || path.find("info") == std::string::npos) {
      continue;
    }
    const fs::file_time_type written = entry.last_write_time(ec);
    if (ec) {
      continue;
    }
    if (written > newest) {
      newest = written;
      logs.clear();
    }
    if (written == newest) {
      logs.push_back(entry.path());
    }
  }
  std::vector<std::string> paths;
  for (const fs::path& log : logs) {
    paths.push_back(log.string());
  }
  return paths;
}

std::string CrashReportSetup::ReadNewestInfoLogTail() {
  const std::vector<std::string> logs = FindNewestInfoLogs();
  if (logs.empty()) {
    return std::string();
  }
  std::ifstream file(logs.front(), std::ios::binary | std::ios::ate);
  if (!file) {
    return std::string();
  }
  const std::streamoff size = file.tellg();
  const std::streamoff start = size > static_cast<std::streamoff>(kLogTailBytes) ? size - kLogTailBytes : 0;
  std::string tail(static_cast<std::size_t>(size - start), '\0');
  file.seekg(start);
  file.read(&tail[0], static_cast<std::streamsize>(tail.size()));
  tail.resize(static_cast<std::size_t>(file.gcount()));
  return tail;
}

std::string CrashReportSetup::WithoutPasswords(std::string text) {
  // No password belongs in a log, but a crash report leaves the machine: make sure.
  ApplicationSetting* setting = Singleton<ApplicationSetting>::Instance();
  ReplaceAll(text, CommonUtils::WideToUtf8(setting->GetPassword()));
  ReplaceAll(text, setting->GetHotspotPassword());
  return text;
}
