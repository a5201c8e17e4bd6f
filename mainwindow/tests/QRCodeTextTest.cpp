#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/QRCodeText.h"

namespace {

uint32_t Ip(const char* text) { return ::inet_addr(text); }

platform::Adapter AdapterWith(const std::string& name, std::vector<std::string> addresses) {
  platform::Adapter adapter;
  adapter.name = name;
  adapter.ipv4Addresses = std::move(addresses);
  return adapter;
}

}  // namespace

TEST(QRCodeTextTest, LocalIpTableKeepsReachableAddressesInNameOrder) {
  const std::vector<platform::Adapter> adapters = {
      AdapterWith("wlan0", {"198.51.100.7"}),
      AdapterWith("eth0", {"192.0.2.10", "203.0.113.5"}),
      AdapterWith("dummy1", {"169.254.10.3"}),
      AdapterWith("lo1", {"127.0.0.1"}),
      AdapterWith("down0", {}),
      AdapterWith("zero0", {"0.0.0.0"}),
      AdapterWith("map0", {"192.168.53.7"}),
      AdapterWith("bad0", {"not an address"}),
  };
  struct Case {
    const char* name;
    uint32_t board;
    bool skipMappingNet;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"plain PC", 0, false, {Ip("192.0.2.10"), Ip("192.168.53.7"), Ip("198.51.100.7")}},
      {"panel without MCU hotspot", 0, true, {Ip("192.0.2.10"), Ip("198.51.100.7")}},
      {"board address first", Ip("192.0.2.1"), true, {Ip("192.0.2.1"), Ip("192.0.2.10"), Ip("198.51.100.7")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QRCodeText::LocalIpTable(c.board, adapters, c.skipMappingNet), c.expected) << c.name;
  }
  EXPECT_TRUE(QRCodeText::LocalIpTable(0, {}, false).empty());
}

TEST(QRCodeTextTest, RawTextLines) {
  const std::vector<uint32_t> two = {Ip("192.0.2.10"), Ip("198.51.100.7")};
  struct Case {
    const char* name;
    std::vector<uint32_t> addresses;
    std::optional<QRCodeText::Hotspot> hotspot;
    std::string wifi;
    std::string expected;
  };
  const Case cases[] = {
      {"addresses only", two, std::nullopt, "", "iwAACCsYzZAc=\nu1a2b\n"},
      {"no address", {}, std::nullopt, "", "i\nu1a2b\n"},
      {"on a Wi-Fi network", two, std::nullopt, "Class <b>Room</b>", "iwAACCsYzZAc=\nwClass <b>Room</b>\nu1a2b\n"},
      {"hotspot open hides the Wi-Fi", two, QRCodeText::Hotspot{"Corvane-1", "12345678"}, "Home",
       "iwAACCsYzZAc=\nsCorvane-1\np12345678\nu1a2b\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QRCodeText::BuildRaw(c.addresses, c.hotspot, c.wifi, "1a2b"), c.expected) << c.name;
  }
}

TEST(QRCodeTextTest, UrlFormCarriesTheRawTextAsItsOnlyQuery) {
  const std::string raw = "iwAACg==\nu1a2b\n";
  struct Case {
    const char* name;
    std::string url;
    std::string expected;
  };
  const Case cases[] = {
      {"no download address", "", raw},
      {"plain address", "http://example.invalid/app", "http://example.invalid/app?qr=iwAACg%3D%3D%0Au1a2b%0A"},
      {"query replaced", "https://example.invalid/app?x=1&y=2",
       "https://example.invalid/app?qr=iwAACg%3D%3D%0Au1a2b%0A"},
      {"not an address", "http://exa mple.invalid/%zz", raw},
      {"no scheme", "://", raw},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QRCodeText::BuildUrl(raw, c.url), c.expected) << c.name;
  }
}

TEST(QRCodeTextTest, LoggedTextHidesThePassword) {
  EXPECT_EQ(QRCodeText::MaskedForLog("iwAACg==\nsCorvane-1\np12345678\nu1a2b\n"), "iwAACg== sCorvane-1 p*** u1a2b");
  EXPECT_EQ(QRCodeText::MaskedForLog("i\nu1a2b\n"), "i u1a2b");
  EXPECT_EQ(QRCodeText::MaskedForLog("s课堂 电脑\np密码"), "s课堂 电脑 p***");
  EXPECT_EQ(QRCodeText::MaskedForLog("ppassword-without-end"), "p***");
  EXPECT_EQ(QRCodeText::MaskedForLog(""), "");
}
