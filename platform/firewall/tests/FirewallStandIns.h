#pragma once

namespace corvane::test {

// Bodies for StandInTools::Put.
// firewall-cmd as firewalld answers: running when "firewalld.running" exists, knowing the service
// "corvane" when "firewalld.known" does (as the package installs it); its lasting zones are
// "firewalld.zones".
inline constexpr char kFirewallCmdStandIn[] = R"sh(case "$1" in
  --state) [ -f "$TOOLS/firewalld.running" ] || { echo 'not running'; exit 252; }; echo running ;;
  --query-service=corvane) grep -qx corvane "$TOOLS/firewalld.runtime" 2>/dev/null || { echo no; exit 1; } ;;
  --add-service=corvane) [ -f "$TOOLS/firewalld.known" ] || exit 101; echo corvane >> "$TOOLS/firewalld.runtime" ;;
  --permanent) case "$2" in
      --list-all-zones) cat "$TOOLS/firewalld.zones" 2>/dev/null || true ;;
      *) [ -f "$TOOLS/firewalld.known" ] || exit 101 ;;
    esac ;;
  *) exit 2 ;;
esac)sh";

// ufw as it answers: active when "ufw.active" exists, knowing the application "Corvane" when
// "ufw.known" does; its rules are "ufw.rules".
inline constexpr char kUfwStandIn[] = R"sh(case "$1" in
  status) if [ -f "$TOOLS/ufw.active" ]; then printf 'Status: active\n\nTo                         Action      From\n--                         ------      ----\n'
            cat "$TOOLS/ufw.rules" 2>/dev/null || true; else echo 'Status: inactive'; fi ;;
  allow) [ -f "$TOOLS/ufw.known" ] && [ "$2" = Corvane ] || exit 1
         printf '%-27s ALLOW       Anywhere\n' "$2" "$2 (v6)" >> "$TOOLS/ufw.rules" ;;
  *) exit 1 ;;
esac)sh";

}  // namespace corvane::test
