#pragma once

#include <string>

// The installation's inbound rules in the machine's firewall rule store. Stateless; main thread.
class FirewallRules {
 public:
  // Adds an inbound allow rule for the program unless that name already holds that program.
  static bool AddFirewallRule(const std::string& ruleName, const std::string& programPath);
  // Removes the rules of that name for that program.
  static bool DeleteFirewallRule(const std::string& ruleName, const std::string& programPath);
  // An existing path made absolute against the current folder; any other text unchanged.
  static std::string NormalizeProgramPath(const std::string& path);
};
