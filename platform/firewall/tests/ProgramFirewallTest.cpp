#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/firewall/FirewallRuleStore.h"
#include "platform/firewall/ProgramFirewall.h"
#include "platform/firewall/SystemFirewall.h"
#include "platform/firewall/tests/FirewallStandIns.h"
#include "platform/systemtool/tests/StandInTool.h"

using platform::FirewallKind;
using platform::FirewallRule;
using platform::FirewallRuleStore;
using platform::ProgramFirewall;
using platform::SystemFirewall;

namespace {

const FirewallRule kMainRule{"Corvane", platform::FirewallDirection::In, platform::FirewallAction::Allow,
                             "/opt/课堂/Corvane_3.1.0.0/Corvane"};
const FirewallRule kServiceRule{"Corvane Service", platform::FirewallDirection::In, platform::FirewallAction::Allow,
                                "/opt/课堂/Corvane_3.1.0.0/CorvaneService"};

size_t StoredRules() {
  std::vector<FirewallRule> rules;
  EXPECT_TRUE(FirewallRuleStore::List(rules));
  return rules.size();
}

TEST(ProgramFirewallTest, TheRunningFirewallTakesTheRules) {
  struct Case {
    const char* name;
    std::vector<const char*> firewallCmdFiles;  // nullptr: no firewall-cmd installed
    std::vector<const char*> ufwFiles;
    FirewallKind kind;
    bool added;
  };
  const Case cases[] = {
      {"firewalld", {"firewalld.running", "firewalld.known"}, {}, FirewallKind::Firewalld, true},
      {"firewalld without our service", {"firewalld.running"}, {}, FirewallKind::Firewalld, false},
      {"firewalld before an active ufw",
       {"firewalld.running", "firewalld.known"},
       {"ufw.active"},
       FirewallKind::Firewalld,
       true},
      {"stopped firewalld, active ufw", {"firewalld.known"}, {"ufw.active", "ufw.known"}, FirewallKind::Ufw, true},
      {"ufw without our application", {nullptr}, {"ufw.active"}, FirewallKind::Ufw, false},
      {"stopped firewalld, inactive ufw", {"firewalld.known"}, {"ufw.known"}, FirewallKind::None, true},
      {"neither installed", {nullptr}, {nullptr}, FirewallKind::None, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    corvane::test::StandInTools tools;
    std::remove((tools.Folder() + "/firewall-cmd").c_str());
    std::remove((tools.Folder() + "/ufw").c_str());
    for (const char* file : {"firewalld.running", "firewalld.known", "firewalld.runtime", "ufw.active", "ufw.known",
                             "ufw.rules", "firewall-cmd.calls", "ufw.calls"}) {
      std::remove((tools.Folder() + "/" + file).c_str());
    }
    std::remove(FirewallRuleStore::StoreFile().c_str());
    if (c.firewallCmdFiles.empty() || c.firewallCmdFiles[0] != nullptr) {
      tools.Put("firewall-cmd", corvane::test::kFirewallCmdStandIn);
      for (const char* file : c.firewallCmdFiles) tools.Write(file, "");
    }
    if (c.ufwFiles.empty() || c.ufwFiles[0] != nullptr) {
      tools.Put("ufw", corvane::test::kUfwStandIn);
      for (const char* file : c.ufwFiles) tools.Write(file, "");
    }

    EXPECT_EQ(SystemFirewall::Running(), c.kind);
    EXPECT_FALSE(ProgramFirewall::RuleExists("Corvane", true));
    EXPECT_EQ(ProgramFirewall::AddRule(kMainRule, true), c.added);
    EXPECT_EQ(ProgramFirewall::RuleExists("Corvane", true), c.added);
    EXPECT_TRUE(ProgramFirewall::AddRule(kServiceRule, false));
    EXPECT_TRUE(ProgramFirewall::RuleExists("Corvane Service", false));
    // A port firewall keeps no program rules; without one the store keeps both.
    EXPECT_EQ(StoredRules(), c.kind == FirewallKind::None ? 2u : 0u);
    EXPECT_TRUE(ProgramFirewall::RemoveRule("Corvane", kMainRule.program));
    EXPECT_EQ(ProgramFirewall::RuleExists("Corvane", true), c.added && c.kind != FirewallKind::None);
  }
}

TEST(ProgramFirewallTest, FirewalldGetsOurServiceForNowAndForGood) {
  corvane::test::StandInTools tools;
  tools.Put("firewall-cmd", corvane::test::kFirewallCmdStandIn);
  tools.Write("firewalld.running", "");
  tools.Write("firewalld.known", "");
  ASSERT_TRUE(ProgramFirewall::AddRule(kMainRule, true));
  EXPECT_EQ(tools.Calls("firewall-cmd"),
            (std::vector<std::string>{"--state", "--query-service=corvane", "--permanent --list-all-zones",
                                      "--permanent --add-service=corvane", "--add-service=corvane"}));
}

// An administrator who admitted the phone's ports only from the classroom network keeps that rule
// through every installation and update: nothing opens them to everyone again.
TEST(ProgramFirewallTest, APortRuleTheAdministratorLimitedStays) {
  struct Case {
    const char* name;
    const char* tool;
    const char* body;
    std::vector<std::pair<const char*, const char*>> files;
  };
  const Case cases[] = {
      {"ufw, from the classroom network",
       "ufw",
       corvane::test::kUfwStandIn,
       {{"ufw.active", ""},
        {"ufw.known", ""},
        {"ufw.rules", "Corvane                    ALLOW       192.168.10.0/24\n"}}},
      {"firewalld, a rich rule",
       "firewall-cmd",
       corvane::test::kFirewallCmdStandIn,
       {{"firewalld.running", ""},
        {"firewalld.known", ""},
        {"firewalld.zones", "public (active)\n  services: dhcpv6-client ssh\n  rich rules: \n"
                            "\trule family=\"ipv4\" source address=\"192.168.10.0/24\" service name=\"corvane\" accept\n"}}},
      {"firewalld, a zone of the classroom network",
       "firewall-cmd",
       corvane::test::kFirewallCmdStandIn,
       {{"firewalld.running", ""},
        {"firewalld.known", ""},
        {"firewalld.zones", "public (active)\n  services: dhcpv6-client ssh\n\n"
                            "internal (active)\n  sources: 192.168.10.0/24\n  services: corvane ssh\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    corvane::test::StandInTools tools;
    tools.Put(c.tool, c.body);
    for (const auto& file : c.files) tools.Write(file.first, file.second);
    EXPECT_TRUE(ProgramFirewall::AddRule(kMainRule, true));
    EXPECT_TRUE(ProgramFirewall::RuleExists("Corvane", true));
    for (const std::string& call : tools.Calls(c.tool)) {
      EXPECT_EQ(call.find("add"), std::string::npos) << call;
      EXPECT_EQ(call.find("allow"), std::string::npos) << call;
    }
  }
}

TEST(ProgramFirewallTest, OnlyAnAllowLineOfOurOwnApplicationCountsInUfw) {
  corvane::test::StandInTools tools;
  tools.Put("ufw", corvane::test::kUfwStandIn);
  tools.Write("ufw.active", "");
  for (const char* rules :
       {"", "CorvaneX                   ALLOW       Anywhere\n", "Corvane                    DENY        Anywhere\n",
        "7991/tcp  ALLOW  Anywhere # Corvane\n"}) {
    SCOPED_TRACE(rules);
    tools.Write("ufw.rules", rules);
    EXPECT_FALSE(ProgramFirewall::RuleExists("Corvane", true));
  }
  tools.Write("ufw.rules", "Corvane                    ALLOW       Anywhere\n");
  EXPECT_TRUE(ProgramFirewall::RuleExists("Corvane", true));
}

}  // namespace
