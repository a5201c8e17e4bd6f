#pragma once

#include <string>

// The installation's inbound rules in the firewall the machine runs (platform::ProgramFirewall).
// Stateless; main thread.
class FirewallRules {
 public:
  // The main program's rule, the one program that takes the phone's traffic; the service takes
  // only the main program's commands, over a local socket.
  static constexpr char kMainProgramRule[] = "Corvane";
  static constexpr char kServiceRule[] = "Corvane Service";

  // Adds an inbound allow rule for the program unless that name already holds that program.
  static bool AddFirewallRule(const std::string& ruleName, const std::string& programPath);
  // Removes the rules of that name for that program (from the rule store; a port firewall keeps the
  // phone's ports open for the versions that remain).
  static bool DeleteFirewallRule(const std::string& ruleName, const std::string& programPath);
  // An existing path made absolute against the current folder; any other text unchanged.
  static std::string NormalizeProgramPath(const std::string& path);
};
