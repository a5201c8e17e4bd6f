#pragma once

// The service's checks at start-up: the firewall rules of the product and the usage reports about
// the machine. Not available yet: each is logged and does nothing. Main thread.
class StartupChecks {
 public:
  static void CheckFirewallException();
  static void DeepFreezeAnalytics();
  static void LieBaoWiFiAnalytics();
};
