#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/ServiceCommandPacket.h"

namespace {

std::unique_ptr<ServiceCommandPacket> FromText(const std::string& datagram) {
  return ServiceCommandPacket::FromDatagram(reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size());
}

TEST(ServiceCommandPacketTest, KindComesFromTheFirstByte) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string datagram;
    int32_t kind;
  } cases[] = {
      {"empty", "", -1},
      {"byte command", "\x00\xFF"s, 0},
      {"kind only", "\x00"s, 0},
      {"json command", "\x01{}", 1},
      {"kind 2", "\x02\x80", -1},
      {"kind 255", "\xFF\x01", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FromText(c.datagram)->Kind(), c.kind) << c.name;
  }
}

TEST(ServiceCommandPacketTest, PayloadIsTheRestZeroFilled) {
  using namespace std::string_literals;
  const auto single = FromText("\x00"s);
  for (const uint8_t byte : single->Payload()) {
    ASSERT_EQ(byte, 0);
  }
  const auto mouse = FromText("\x00\x92\xFF\xFF"s);
  EXPECT_EQ(mouse->Payload()[0], 0x92);
  EXPECT_EQ(mouse->Payload()[2], 0xFF);
  EXPECT_EQ(mouse->Payload()[3], 0x00);

  std::string longest(ServiceCommandPacket::kDatagramSize + 10, 'x');
  longest[0] = 0;
  EXPECT_EQ(FromText(longest)->Payload().back(), 'x');
}

TEST(ServiceCommandPacketTest, JsonEndsAtTheFirstZeroAndBadTextCarriesNoCommand) {
  using namespace std::string_literals;
  const auto padded = FromText("\x01{\"act\":2,\"key\":\"switch_window\"}\x00garbage"s);
  EXPECT_EQ(padded->Json()["act"].asInt(), 2);
  EXPECT_EQ(padded->Key(), "switch_window");
  for (const std::string text : {"\x01not json", "\x01{\"act\":2", "\x01"}) {
    EXPECT_TRUE(FromText(text)->Json().isNull()) << text;
  }
}

TEST(ServiceCommandPacketTest, MembersOfAnotherTypeReadAsEmpty) {
  const struct {
    const char* json;
    std::string hwid;
  } cases[] = {
      {"\x01{\"hwid\":\"A;B\"}", "A;B"},
      {"\x01{\"hwid\":5}", ""},
      {"\x01{\"hwid\":[\"A\"]}", ""},
      {"\x01[\"hwid\"]", ""},
      {"\x01\"hwid\"", ""},
      {"\x01" "7", ""},
  };
  for (const auto& c : cases) {
    const auto packet = FromText(c.json);
    EXPECT_EQ(packet->Hwid(), c.hwid) << c.json;
    EXPECT_EQ(packet->Ssid(), "") << c.json;
    EXPECT_EQ(packet->Password(), "") << c.json;
  }
}

}  // namespace
