#pragma once

#include <string>
#include <vector>

namespace platform {

enum class FirewallDirection { In, Out };
enum class FirewallAction { Allow, Block };

struct FirewallRule {
  std::string name;  // names may repeat; they compare exactly, letter case included
  FirewallDirection direction = FirewallDirection::In;
  FirewallAction action = FirewallAction::Allow;
  std::string program;  // absolute path
};

// The machine's firewall rules, kept in one file under the machine root
// ($CORVANE_SYSTEM_ROOT/firewall/rules): one rule a line, its fields separated by tabs: name,
// direction (in, out), action (allow, block), program. A line that cannot be read is logged and
// skipped. Writes go to a temporary file that is renamed over the store, under an exclusive lock
// on the store's folder, so readers never see half a store and concurrent writers lose nothing.
// Any thread.
class FirewallRuleStore {
 public:
  static std::string StoreFile();
  // False when the store exists but cannot be read; a missing store holds no rules.
  static bool List(std::vector<FirewallRule>& rules);
  // False, with the reason logged, when a field holds a tab or a line break, or the store cannot
  // be written (an unprivileged caller).
  static bool Add(const FirewallRule& rule);
  // As Add, but only when no rule of that name holds that program; true also then, so that a
  // program run again and again does not pile its rules up.
  static bool AddIfMissing(const FirewallRule& rule);
  // Removes every rule of that name for that program; true also when there was none. Lines that
  // are not rules stay.
  static bool Remove(const std::string& name, const std::string& program);
};

}  // namespace platform
