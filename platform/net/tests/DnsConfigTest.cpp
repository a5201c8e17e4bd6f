#include <gtest/gtest.h>

#include <fstream>

#include "platform/net/DnsConfig.h"
#include "tests/support/TestRoot.h"

TEST(DnsConfigTest, SuffixIsTheLastDomainOrFirstSearchEntry) {
  struct Case {
    const char* name;
    std::string content;
    std::string suffix;
  } cases[] = {
      {"nothing configured", "nameserver 10.0.0.1\n", ""},
      {"domain", "domain school.example\nnameserver 10.0.0.1\n", "school.example"},
      {"first search entry", "search a.example b.example\n", "a.example"},
      {"later line wins", "domain old.example\nsearch new.example other.example\n", "new.example"},
      {"comments and blanks", "# search commented.example\n\n  search   spaced.example\n", "spaced.example"},
      {"keyword without value", "domain x.example\nsearch\n", ""},
      {"no newline at end", "domain tail.example", "tail.example"},
  };
  const std::string path = corvane::test::TestRoot() + "/resolv.conf";
  platform::DnsConfig::SetPathForTesting(path);
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::trunc) << c.content;
    EXPECT_EQ(platform::DnsConfig::Suffix(), c.suffix) << c.name;
  }
  platform::DnsConfig::SetPathForTesting(corvane::test::TestRoot() + "/missing");
  EXPECT_EQ(platform::DnsConfig::Suffix(), "");
  platform::DnsConfig::SetPathForTesting("");
}

TEST(DnsConfigTest, ReadsOnlyTheStartOfAnOversizedFile) {
  const std::string path = corvane::test::TestRoot() + "/resolv.conf";
  {
    std::ofstream out(path);
    out << "domain early.example\n" << std::string(1 << 20, '#') << "\ndomain late.example\n";
  }
  platform::DnsConfig::SetPathForTesting(path);
  EXPECT_EQ(platform::DnsConfig::Suffix(), "early.example");
  platform::DnsConfig::SetPathForTesting("");
}
