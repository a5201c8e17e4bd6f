#pragma once

namespace platform {

// Which firewall guards the machine.
enum class FirewallKind { Firewalld, Ufw, None };

// The phone's ports in the firewall the machine runs, through its own tool (SystemTool): the
// firewalld service "corvane", enabled in the default zone for now and for good, or the ufw
// application "Corvane", allowed. Both definitions come with the package and name the ports the
// phone reaches the PC on (UDP 7990; TCP 7991, 7992, 7994, 7995 and the recordings' 7997-7999),
// nothing else.
// Stateless; any thread.
class SystemFirewall {
 public:
  static constexpr char kFirewalldService[] = "corvane";
  static constexpr char kUfwApplication[] = "Corvane";

  // firewalld when it runs, else ufw when it is active, else none.
  static FirewallKind Running();
  // Whether that firewall admits the ports by a rule of ours in any form: firewalld's service in
  // the default zone, in another zone or in a rich rule; any ufw rule that allows our application,
  // from anywhere or only from a network. False for none.
  static bool PortsOpen(FirewallKind kind);
  // False, with the tool's result logged, when the firewall did not take it (a definition that is
  // not installed, say); false for none.
  static bool OpenPorts(FirewallKind kind);
};

}  // namespace platform
