#include "platform/firewall/ProgramFirewall.h"

#include <vector>

#include "platform/firewall/SystemFirewall.h"
#include "platform/log/Log.h"

namespace platform {

bool ProgramFirewall::RuleExists(const std::string& name, bool phonePorts) {
  const FirewallKind kind = SystemFirewall::Running();
  if (kind != FirewallKind::None) {
    return !phonePorts || SystemFirewall::PortsOpen(kind);
  }
  std::vector<FirewallRule> rules;
  if (!FirewallRuleStore::List(rules)) {
    return false;
  }
  CLOG(INFO) << "the rule store holds " << rules.size() << " rules";
  for (const FirewallRule& rule : rules) {
    if (rule.name == name) {
      return true;
    }
  }
  return false;
}

bool ProgramFirewall::AddRule(const FirewallRule& rule, bool phonePorts) {
  const FirewallKind kind = SystemFirewall::Running();
  if (kind != FirewallKind::None) {
    // An administrator who admitted the ports only from the classroom network keeps that rule:
    // opening them to everyone again would undo it at every installation and update.
    return !phonePorts || SystemFirewall::PortsOpen(kind) || SystemFirewall::OpenPorts(kind);
  }
  return FirewallRuleStore::AddIfMissing(rule);
}

bool ProgramFirewall::RemoveRule(const std::string& name, const std::string& program) {
  return SystemFirewall::Running() != FirewallKind::None || FirewallRuleStore::Remove(name, program);
}

}  // namespace platform
