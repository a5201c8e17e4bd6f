#pragma once

#include <json/value.h>

#include <string>

// The device description sent with every analytics envelope, taken from this machine: screen,
// system, processor, memory, language and time zone. Any thread.
class AnalyticsHeader {
 public:
  static Json::Value Build(const std::string& appKey, const std::string& appVersion);

  // The parts of the header, each as the header writes it.
  static std::string ScreenText();
  static std::string OsBitText();
  static std::string OsVersionText();
  static std::string CpuText();
  static std::string RamText();
  static std::string LanguageText();
  // The standard time's offset from UTC in whole hours, with its sign ("+8", "-5", "+0").
  static std::string TimeZoneText();
};
