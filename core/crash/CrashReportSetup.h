#pragma once

#include <string>
#include <vector>

#include "platform/crashreport/CrashReportParams.h"

// What a program hands to the crash-report library at start-up: the parameter block, the
// dump folder and the callback that adds the newest information log's tail to a report.
class CrashReportSetup {
 public:
  // A log tail longer than this is cut to its last kLogTailBytes bytes.
  static constexpr std::size_t kLogTailBytes = 10240;

  // Fills the application key, the version and the device id into `params` and returns it.
  static CrashReportParams& BuildCrashReportParams(CrashReportParams& params);
  // The per-user configuration folder (created), computed once.
  static std::wstring GetCrashDumpFolder();
  // The crash callback: on its first call the newest information log's tail without the
  // connection and hotspot passwords (the product name when there is none), later the product
  // name; empty when reading failed. The text stays valid until the process ends.
  static const wchar_t* GetCrashLogText();

  // MD5 of the first physical Ethernet adapter's MAC address followed by the application key.
  static std::string GetCrashDeviceId();
  // "XX:XX:XX:XX:XX:XX", or all zeros when there is no physical Ethernet adapter.
  static std::string GetFirstPhysicalEthernetMac();
  // The newest ".log" files whose path contains "info" in the configuration folder's "logs".
  static std::vector<std::string> FindNewestInfoLogs();
  static std::string ReadNewestInfoLogTail();
  // The text with the connection and hotspot passwords replaced by "***": a crash report leaves
  // the machine.
  static std::string WithoutPasswords(std::string text);
};
