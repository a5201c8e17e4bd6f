#pragma once

#include <string>
#include <vector>

namespace platform {

// The machine's own administration tools (systemctl, firewall-cmd, ufw). Root runs them, so they are
// looked up only in the system's program folders (/usr/sbin, /usr/bin, /sbin, /bin), never on the
// caller's PATH; $CORVANE_SYSTEM_TOOLS (folders separated by ":") takes their place, which is how
// tests hand recording stand-ins to the code. A machine root of its own ($CORVANE_SYSTEM_ROOT set, as
// every test sets it) is a private machine: the real machine's tools are not its own, so it has only
// those $CORVANE_SYSTEM_TOOLS names. Stateless; any thread.
class SystemTool {
 public:
  // The first folder's regular executable file of that name; empty when there is none.
  static std::string Find(const std::string& name);
  // Runs the tool with `arguments` (no shell) and collects its standard output; the tool's exit
  // code, or -1 when it is missing, cannot start, is ended by a signal or runs longer than 90 s (a
  // unit's start waits for the unit).
  static int Run(const std::string& name, const std::vector<std::string>& arguments, std::string& output);
  static int Run(const std::string& name, const std::vector<std::string>& arguments);
};

}  // namespace platform
