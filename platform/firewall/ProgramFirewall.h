#pragma once

#include <string>

#include "platform/firewall/FirewallRuleStore.h"

namespace platform {

// Inbound rules for the product's programs in the firewall the machine runs. firewalld and ufw
// filter by port, not by program: there a program's rule is the phone's ports (SystemFirewall),
// the same for every copy of the program, and a program that takes only local traffic needs
// none. Without either, the rule store (FirewallRuleStore) keeps program rules as before.
// Stateless; any thread.
class ProgramFirewall {
 public:
  // Whether a rule of that name is in place; `phonePorts` says whether the program takes the
  // phone's traffic.
  static bool RuleExists(const std::string& name, bool phonePorts);
  // Adds the rule (in the store, only when that name does not hold that program yet; in firewalld
  // or ufw, the phone's ports only when no rule of ours admits them yet).
  static bool AddRule(const FirewallRule& rule, bool phonePorts);
  // Removes a program's rules from the store; firewalld's and ufw's ports stay open for the
  // copies of the program that remain.
  static bool RemoveRule(const std::string& name, const std::string& program);
};

}  // namespace platform
