#include "service/ServiceCrashReport.h"

#include <atomic>
#include <string>

#include "core/crash/CrashReportSetup.h"
#include "core/utils/CommonUtils.h"
#include "platform/softap/SoftApLibrary.h"
#include "service/wifi/WiFiControl.h"

const wchar_t* ServiceCrashReport::CrashCallback() {
  static const std::wstring programName = L"CorvaneService";
  static std::atomic<bool> called{false};
  static std::wstring firstText;
  if (called.exchange(true)) {
    return programName.c_str();
  }
  if (WiFiControl::TakeHotspotStarted()) {
    CS_AP_Stop();
  }
  try {
    firstText = CommonUtils::Utf8ToWide(CrashReportSetup::WithoutPasswords(CrashReportSetup::ReadNewestInfoLogTail()));
  } catch (...) {
    static const std::wstring empty;
    return empty.c_str();
  }
  return firstText.empty() ? programName.c_str() : firstText.c_str();
}
