#pragma once

#include <string>

// The service's checks at start-up: the firewall rules of the product and the usage reports about
// the machine. Each failure is logged and ends only its own check. Main thread.
class StartupChecks {
 public:
  // Adds an inbound allow rule for the main program and for the service when no rule of that name
  // exists.
  static void CheckFirewallException();
  // Whether a firewall rule of exactly this name exists. When none does and the service runs from
  // the installed folder, the installer's failure to add it is reported.
  static bool IsFirewallExceptionRuleExist(const std::string& ruleName);
  static void AddFirewallExceptionRule(const std::string& ruleName, const std::string& program);
  // Reports a machine frozen by Deep Freeze.
  static void DeepFreezeAnalytics();
  // Reports once per user that another maker's hotspot program runs.
  static void LieBaoWiFiAnalytics();
};
