#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/firewall/FirewallRuleStore.h"

using platform::FirewallAction;
using platform::FirewallDirection;
using platform::FirewallRule;
using platform::FirewallRuleStore;

namespace {

std::vector<FirewallRule> ListAll() {
  std::vector<FirewallRule> rules;
  EXPECT_TRUE(FirewallRuleStore::List(rules));
  return rules;
}

class FirewallRuleStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(FirewallRuleStore::StoreFile()); }
};

TEST_F(FirewallRuleStoreTest, RulesKeepTheirFieldsAndNamesMayRepeat) {
  EXPECT_TRUE(ListAll().empty());
  ASSERT_TRUE(FirewallRuleStore::Add({"课堂 Corvane", FirewallDirection::In, FirewallAction::Allow, "/opt/课堂/Corvane"}));
  ASSERT_TRUE(FirewallRuleStore::Add({"课堂 Corvane", FirewallDirection::Out, FirewallAction::Block, "/opt/b c/x"}));
  const auto rules = ListAll();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].name, "课堂 Corvane");
  EXPECT_EQ(rules[0].direction, FirewallDirection::In);
  EXPECT_EQ(rules[0].action, FirewallAction::Allow);
  EXPECT_EQ(rules[0].program, "/opt/课堂/Corvane");
  EXPECT_EQ(rules[1].name, "课堂 Corvane");
  EXPECT_EQ(rules[1].direction, FirewallDirection::Out);
  EXPECT_EQ(rules[1].action, FirewallAction::Block);
  EXPECT_EQ(rules[1].program, "/opt/b c/x");
}

TEST_F(FirewallRuleStoreTest, FieldsThatWouldBreakTheStoreAreRefused) {
  const FirewallRule bad[] = {
      {"a\tb", FirewallDirection::In, FirewallAction::Allow, "/x"},
      {"a\nb\tin\tallow\t/y", FirewallDirection::In, FirewallAction::Allow, "/x"},
      {"a", FirewallDirection::In, FirewallAction::Allow, "/x\r"},
      {"", FirewallDirection::In, FirewallAction::Allow, "/x"},
      {"a", FirewallDirection::In, FirewallAction::Allow, ""},
  };
  for (const FirewallRule& rule : bad) {
    EXPECT_FALSE(FirewallRuleStore::Add(rule)) << rule.name;
  }
  EXPECT_TRUE(ListAll().empty());
}

TEST_F(FirewallRuleStoreTest, UnreadableLinesAreSkippedAndKeptByLaterWrites) {
  std::filesystem::create_directories(std::filesystem::path(FirewallRuleStore::StoreFile()).parent_path());
  {
    std::ofstream out(FirewallRuleStore::StoreFile(), std::ios::binary);
    out << "garbage\nGood\tin\tallow\t/p\nx\tsideways\tallow\t/p\n\n\xff\xfe\t\tallow\t\nNoEnd\tout\tblock\t/q";
  }
  auto rules = ListAll();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].name, "Good");
  EXPECT_EQ(rules[1].name, "NoEnd");
  ASSERT_TRUE(FirewallRuleStore::Add({"After", FirewallDirection::In, FirewallAction::Allow, "/r"}));
  rules = ListAll();
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[1].program, "/q");
  EXPECT_EQ(rules[2].name, "After");
}

TEST_F(FirewallRuleStoreTest, AddIfMissingAndRemoveMatchNameAndProgramAndKeepOtherLines) {
  {
    std::filesystem::create_directories(std::filesystem::path(FirewallRuleStore::StoreFile()).parent_path());
    std::ofstream(FirewallRuleStore::StoreFile()) << "no rule here\n课堂\tin\tallow\t/opt/旧/Corvane\n";
  }
  const FirewallRule fresh{"课堂", FirewallDirection::In, FirewallAction::Allow, "/opt/新/Corvane"};
  ASSERT_TRUE(FirewallRuleStore::AddIfMissing(fresh));
  ASSERT_TRUE(FirewallRuleStore::AddIfMissing(fresh));
  ASSERT_TRUE(FirewallRuleStore::AddIfMissing({"课堂 服务", FirewallDirection::In, FirewallAction::Allow, "/opt/新/Corvane"}));
  EXPECT_FALSE(FirewallRuleStore::AddIfMissing({"课堂", FirewallDirection::In, FirewallAction::Allow, ""}));
  EXPECT_EQ(ListAll().size(), 3u);

  ASSERT_TRUE(FirewallRuleStore::Add({"课堂", FirewallDirection::Out, FirewallAction::Block, "/opt/旧/Corvane"}));
  ASSERT_TRUE(FirewallRuleStore::Remove("课堂", "/opt/旧/Corvane"));
  ASSERT_TRUE(FirewallRuleStore::Remove("课堂", "/opt/不存在"));
  const auto rules = ListAll();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].program, "/opt/新/Corvane");
  EXPECT_EQ(rules[1].name, "课堂 服务");
  std::ifstream in(FirewallRuleStore::StoreFile());
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "no rule here");
}

TEST_F(FirewallRuleStoreTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        FirewallRuleStore::Add({"r" + std::to_string(t) + "_" + std::to_string(i), FirewallDirection::In,
                                FirewallAction::Allow, "/p"});
      }
    });
  }
  for (auto& writer : writers) {
    writer.join();
  }
  EXPECT_EQ(ListAll().size(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(FirewallRuleStoreTest, AnUnwritableStoreIsRefused) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root writes any folder";
  }
  const std::filesystem::path folder = std::filesystem::path(FirewallRuleStore::StoreFile()).parent_path();
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(FirewallRuleStore::Add({"x", FirewallDirection::In, FirewallAction::Allow, "/p"}));
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  EXPECT_TRUE(ListAll().empty());
}

}  // namespace
