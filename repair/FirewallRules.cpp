#include "repair/FirewallRules.h"

#include <filesystem>
#include <system_error>

#include "platform/firewall/ProgramFirewall.h"
#include "platform/log/Log.h"

bool FirewallRules::AddFirewallRule(const std::string& ruleName, const std::string& programPath) {
  const std::string program = NormalizeProgramPath(programPath);
  const bool added = platform::ProgramFirewall::AddRule(
      {ruleName, platform::FirewallDirection::In, platform::FirewallAction::Allow, program},
      ruleName == kMainProgramRule);
  CLOG(INFO) << "rule \"" << ruleName << "\" for \"" << program << "\"" << (added ? " in place" : " not added");
  return added;
}

bool FirewallRules::DeleteFirewallRule(const std::string& ruleName, const std::string& programPath) {
  const std::string program = NormalizeProgramPath(programPath);
  const bool removed = platform::ProgramFirewall::RemoveRule(ruleName, program);
  CLOG(INFO) << "rule \"" << ruleName << "\" for \"" << program << "\"" << (removed ? " removed" : " not removed");
  return removed;
}

std::string FirewallRules::NormalizeProgramPath(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    return path;
  }
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}
