#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"

namespace {

CommandPacket Packet(const std::vector<uint8_t>& bytes) {
  return CommandPacket(bytes.data(), static_cast<int32_t>(bytes.size()));
}

ZLJsonPacket JsonPacket(const std::string& text) {
  std::vector<uint8_t> bytes{1};
  bytes.insert(bytes.end(), text.begin(), text.end());
  CommandPacket packet = Packet(bytes);
  return ZLJsonPacket(ZLJsonPacket::Parse(packet.Payload(), packet.Length()), packet);
}

TEST(CommandPacketTest, TypeByteSelectsTheKindAndThePayloadFollows) {
  const CommandPacket json = Packet({0x01, 0x7B, 0x7D});
  EXPECT_EQ(json.Type(), CommandPacket::kJsonCommand);
  ASSERT_EQ(json.Length(), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(json.Payload()), 2), "{}");

  const CommandPacket heartbeat = Packet({0x00, 0x00});
  EXPECT_EQ(heartbeat.Type(), CommandPacket::kByteCommand);
  ASSERT_EQ(heartbeat.Length(), 1);
  EXPECT_EQ(heartbeat.Payload()[0], 0x00);

  EXPECT_EQ(Packet({0x02, 0x7B}).Type(), CommandPacket::kInvalid);
  EXPECT_EQ(Packet({0xFF}).Type(), CommandPacket::kInvalid);
}

TEST(CommandPacketTest, NoBytesGiveAnInvalidEmptyPacket) {
  const CommandPacket packet(nullptr, 0);
  EXPECT_EQ(packet.Type(), CommandPacket::kInvalid);
  EXPECT_EQ(packet.Length(), 0);
  EXPECT_EQ(packet.Payload(), nullptr);

  const CommandPacket typeOnly = Packet({0x01});
  EXPECT_EQ(typeOnly.Type(), CommandPacket::kJsonCommand);
  EXPECT_EQ(typeOnly.Length(), 0);
}

TEST(CommandPacketTest, AddressesRoundTripThroughDottedText) {
  CommandPacket packet = Packet({0x00, 0x00});
  EXPECT_TRUE(packet.GetPeerIp().IsUnspecified());
  packet.SetPeerIp(Ipv4Address::Parse("192.168.1.23").value());
  packet.SetLocalIp(Ipv4Address::Parse("0.0.0.0").value());
  EXPECT_EQ(packet.PeerIpText(), "192.168.1.23");
  EXPECT_EQ(packet.LocalIpText(), "0.0.0.0");
  EXPECT_FALSE(Ipv4Address::Parse("not an address").has_value());

  const ZLJsonPacket json(Json::Value(), packet);
  std::string text;
  EXPECT_EQ(json.GetPeerIpText(text), 0);
  EXPECT_EQ(text, "192.168.1.23");
  EXPECT_EQ(json.GetPeerIp(), packet.GetPeerIp());
}

TEST(CommandPacketTest, ActAndCmdConversions) {
  struct Case {
    const char* name;
    std::string text;
    int act;
    int cmd;
  };
  const std::vector<Case> cases = {
      {"empty object", "{}", 0, 0},
      {"numbers", R"({"act":4,"cmd":3})", 4, 3},
      {"comments allowed", "{\"act\":4, // next\n\"cmd\":3}", 4, 3},
      {"not json", "{act:", 0, 0},
      {"array root", "[1,2]", 0, 0},
      {"number root", "5", 0, 0},
      {"text members", R"({"act":"4","cmd":"x"})", -1, -1},
      {"bool and object", R"({"act":true,"cmd":{}})", -1, -1},
      {"beyond int", R"({"act":4294967297,"cmd":-4294967297})", -1, -1},
      {"fraction", R"({"act":4.9,"cmd":2})", 4, 2},
      {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), 0, 0},
  };
  for (const Case& c : cases) {
    const ZLJsonPacket packet = JsonPacket(c.text);
    EXPECT_EQ(packet.GetAct(), c.act) << c.name;
    EXPECT_EQ(packet.GetCmd(), c.cmd) << c.name;
  }
}

}  // namespace
