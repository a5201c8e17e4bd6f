#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unordered_map>

#include "core/net/Ipv4Address.h"

namespace {

TEST(Ipv4AddressTest, DottedTextRoundTripsAndAnythingElseIsRefused) {
  struct Case {
    const char* text;
    bool address;
    uint32_t value;
  };
  const Case cases[] = {
      {"192.168.1.23", true, 0xC0A80117},
      {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFF},
      {"127.0.0.1", true, 0x7F000001},
      {"phone", false, 0},
      {"pc", false, 0},
      {"", false, 0},
      {"10.0.0", false, 0},
      {"10.0.0.256", false, 0},
      {" 10.0.0.1", false, 0},
      {"10.0.0.1 ", false, 0},
      {"::1", false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Ipv4Address> parsed = Ipv4Address::Parse(c.text);
    ASSERT_EQ(parsed.has_value(), c.address) << c.text;
    if (c.address) {
      EXPECT_EQ(parsed->ToUint(), c.value) << c.text;
      EXPECT_EQ(parsed->ToString(), c.text);
      std::ostringstream logged;
      logged << *parsed;
      EXPECT_EQ(logged.str(), c.text);
    }
  }
}

TEST(Ipv4AddressTest, NoAddressIsUnspecifiedAndAddressesKeyTables) {
  EXPECT_TRUE(Ipv4Address().IsUnspecified());
  EXPECT_EQ(Ipv4Address().ToString(), "0.0.0.0");
  const Ipv4Address phone = Ipv4Address::Parse("10.0.0.2").value();
  const Ipv4Address pc = Ipv4Address::Parse("10.0.0.1").value();
  EXPECT_FALSE(phone.IsUnspecified());
  EXPECT_NE(phone, pc);
  EXPECT_TRUE(pc < phone);
  std::unordered_map<Ipv4Address, int> seen;
  ++seen[phone];
  ++seen[Ipv4Address(0x0A000002)];
  ++seen[pc];
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[phone], 2);
}

}  // namespace
