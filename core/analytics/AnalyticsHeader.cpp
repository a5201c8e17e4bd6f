#include "core/analytics/AnalyticsHeader.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <ctime>
#include <fstream>

#include "core/analytics/AnalyticsIdentity.h"
#include "platform/desktop/Desktop.h"
#include "platform/locale/UserLanguage.h"

namespace {

constexpr size_t kCpuNameLimit = 49;  // the name as read into a 50-byte buffer
constexpr uint16_t kEnglishUnitedStates = 1033;
constexpr uint16_t kChineseSimplified = 2052;

}  // namespace

Json::Value AnalyticsHeader::Build(const std::string& appKey, const std::string& appVersion) {
  Json::Value header(Json::objectValue);
  header["deviceid_md5"] = AnalyticsIdentity::DeviceId(appKey);
  header["appkey"] = appKey;
  header["app_version"] = appVersion;
  header["res"] = ScreenText();
  struct utsname system {};
  header["os"] = ::uname(&system) == 0 ? system.sysname : "";
  header["osbit"] = OsBitText();
  header["os_version"] = OsVersionText();
  header["cpu"] = CpuText();
  header["ram_size"] = RamText();
  header["language"] = LanguageText();
  header["timezone"] = TimeZoneText();
  header["graphics"] = "GTX660";
  return header;
}

std::string AnalyticsHeader::ScreenText() {
  const platform::desktop::ScreenSize size = platform::desktop::Desktop::PrimaryScreenSize();
  return std::to_string(size.width) + "*" + std::to_string(size.height);
}

std::string AnalyticsHeader::OsBitText() {
  struct utsname system {};
  if (::uname(&system) != 0) {
    return "x32";
  }
  const std::string machine = system.machine;
  const bool wide = machine == "x86_64" || machine == "ia64" || machine == "aarch64";
  return wide ? "x64" : "x32";
}

std::string AnalyticsHeader::OsVersionText() {
  struct utsname system {};
  return ::uname(&system) == 0 ? system.release : "";
}

std::string AnalyticsHeader::CpuText() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  const std::string key = "model name";
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.compare(0, key.size(), key) != 0) {
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    const size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start, kCpuNameLimit);
  }
  return std::string();
}

std::string AnalyticsHeader::RamText() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) {
    return "0.0G";
  }
  const double bytes = static_cast<double>(info.totalram) * info.mem_unit;
  char text[32];
  std::snprintf(text, sizeof(text), "%.1fG", bytes / (1ull << 30));
  return text;
}

std::string AnalyticsHeader::LanguageText() {
  switch (platform::GetUserDefaultLangID()) {
    case kEnglishUnitedStates:
      return "en-us";
    case kChineseSimplified:
      return "zh-cn";
    default:
      return std::string();
  }
}

std::string AnalyticsHeader::TimeZoneText() {
  ::tzset();
  // glibc's `timezone` is the standard time's bias in seconds west of UTC, like Windows' Bias.
  const long hours = -(::timezone / 60) / 60;
  return (hours >= 0 ? "+" : "") + std::to_string(hours);
}
