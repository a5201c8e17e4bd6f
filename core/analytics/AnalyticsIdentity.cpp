#include "core/analytics/AnalyticsIdentity.h"

#include <set>

#include "core/identity/MD5.h"
#include "core/utils/CommonUtils.h"

namespace {

const std::string kNoDevice(32, '0');

}  // namespace

std::string AnalyticsIdentity::DateTimeText(std::time_t when) {
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr) {
    return "0-0-0 -1:-1:-1";
  }
  return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
         std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) +
         ":" + std::to_string(local.tm_sec);
}

std::string AnalyticsIdentity::DateTimeText() { return DateTimeText(std::time(nullptr)); }

bool AnalyticsIdentity::FirstConnectionMac(std::string& mac) {
  const std::set<std::string> guids = CommonUtils::GetNetworkConnectionGuids();
  if (guids.empty()) {
    return false;
  }
  mac = CommonUtils::GetAdapterMacAddress(*guids.begin(), "");
  return true;
}

std::string AnalyticsIdentity::DeviceId(const std::string& appKey) {
  std::string mac;
  return FirstConnectionMac(mac) ? MD5(mac + appKey).ToString() : kNoDevice;
}

std::string AnalyticsIdentity::SessionId(const std::string& appKey) {
  std::string mac;
  return FirstConnectionMac(mac) ? MD5(mac + appKey + DateTimeText()).ToString() : kNoDevice;
}
