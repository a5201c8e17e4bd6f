#include <gtest/gtest.h>

#include <json/json.h>

#include <atomic>
#include <string>
#include <vector>

#include "media/ZLRTPHandler.h"
#include "media/tests/StreamPhone.h"

namespace {

using corvane::test::StreamPhone;

std::vector<uint8_t> Nal(std::size_t size, uint8_t fill) {
  std::vector<uint8_t> nal(size, fill);
  if (size >= 5) {
    nal[0] = 0, nal[1] = 0, nal[2] = 0, nal[3] = 1, nal[4] = 0x41;
  }
  return nal;
}

class ZLRTPHandlerTest : public ::testing::Test {
 protected:
  void ConnectTo(StreamPhone& phone) {
    handler_->SetDestination(StreamPhone::Loopback(), StreamPhone::Loopback(), phone.Port());
    ASSERT_EQ(handler_->Connect(), 0);
  }
  ZLRTPHandler* handler_ = ZLRTPHandler::GetInstance();
};

TEST_F(ZLRTPHandlerTest, EveryNalUnitIsOnePacketWithItsLengthCountingTheField) {
  StreamPhone phone;
  ConnectTo(phone);
  const struct {
    std::size_t size;
    std::vector<uint8_t> lengthField;
  } cases[] = {
      {1000, {0x00, 0x00, 0x03, 0xEC}},
      {1, {0x00, 0x00, 0x00, 0x05}},
      {3 * 1024 * 1024, {0x00, 0x30, 0x00, 0x04}},  // many partial sends
  };
  std::vector<uint8_t> expected;
  for (const auto& c : cases) {
    // Keep clear of the timestamp packet, which the next test looks at.
    while ((handler_->PacketCount() + 1) % ZLRTPHandler::kTimestampEvery == 0) {
      ASSERT_EQ(handler_->SendNal(Nal(8, 9).data(), 8), 0);
      expected.insert(expected.end(), {0, 0, 0, 12});
      const auto filler = Nal(8, 9);
      expected.insert(expected.end(), filler.begin(), filler.end());
    }
    const std::vector<uint8_t> nal = Nal(c.size, static_cast<uint8_t>(c.size));
    EXPECT_EQ(handler_->SendNal(nal.data(), static_cast<int>(nal.size())), 0) << c.size;
    expected.insert(expected.end(), c.lengthField.begin(), c.lengthField.end());
    expected.insert(expected.end(), nal.begin(), nal.end());
  }
  ASSERT_TRUE(StreamPhone::WaitFor([&] { return phone.Bytes(0).size() >= expected.size(); }));
  EXPECT_TRUE(phone.Bytes(0) == expected) << "the bytes on the wire differ";
}

TEST_F(ZLRTPHandlerTest, ATimestampPacketFollowsEvery25thDataPacket) {
  StreamPhone phone;
  ConnectTo(phone);
  const uint32_t first = handler_->PacketCount();
  for (int i = 0; i < 60; ++i) {
    const std::vector<uint8_t> nal = Nal(20, static_cast<uint8_t>(i));
    ASSERT_EQ(handler_->SendNal(nal.data(), static_cast<int>(nal.size())), 0);
  }
  const int timestamps = (first + 60) / 25 - first / 25;
  ASSERT_TRUE(StreamPhone::WaitFor([&] { return phone.Packets(0).size() == 60u + timestamps; }));
  uint32_t count = first;
  for (const StreamPhone::Packet& packet : phone.Packets(0)) {
    if (!packet.timestamp) {
      ++count;
      continue;
    }
    EXPECT_EQ(count % 25, 0u) << "a timestamp packet after data packet " << count;
    EXPECT_EQ(packet.length, packet.body.size() + 9);
    Json::Value json;
    ASSERT_TRUE(Json::Reader().parse(std::string(packet.body.begin(), packet.body.end()), json));
    EXPECT_EQ(json["act"], 3);
    EXPECT_EQ(json["cmd"], 7);
    ASSERT_TRUE(json["timestamp"].isString());
    const std::string stamp = json["timestamp"].asString();
    EXPECT_TRUE(!stamp.empty() && stamp.find_first_not_of("0123456789") == std::string::npos) << stamp;
  }
}

TEST_F(ZLRTPHandlerTest, ANewConnectionClosesTheOldOneAndAsksForAKeyFrame) {
  StreamPhone phone;
  std::atomic<int> keyFrames{0};
  handler_->SetOnConnected([&] { ++keyFrames; });
  ConnectTo(phone);
  ConnectTo(phone);
  handler_->SetOnConnected(nullptr);
  EXPECT_EQ(keyFrames, 2);
  ASSERT_TRUE(StreamPhone::WaitFor([&] { return phone.Connections() == 2 && phone.Closed(0); }));
  const std::vector<uint8_t> nal = Nal(30, 1);
  ASSERT_EQ(handler_->SendNal(nal.data(), 30), 0);
  ASSERT_TRUE(StreamPhone::WaitFor([&] { return !phone.Packets(1).empty(); }));
  EXPECT_TRUE(phone.Bytes(0).empty());
}

TEST_F(ZLRTPHandlerTest, APhoneThatDoesNotListenFailsEachPacketWithoutHolding) {
  uint16_t closedPort = 0;
  {
    StreamPhone gone;
    closedPort = gone.Port();
  }
  handler_->SetDestination(StreamPhone::Loopback(), StreamPhone::Loopback(), closedPort);
  EXPECT_EQ(handler_->Connect(), -1);
  const std::vector<uint8_t> nal = Nal(30, 1);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(handler_->SendNal(nal.data(), 30), -1);
  }
  EXPECT_FALSE(handler_->IsConnected());
}

TEST_F(ZLRTPHandlerTest, APhoneThatStopsReadingIsDropped) {
  StreamPhone phone(/*reading=*/false);
  ConnectTo(phone);
  const std::vector<uint8_t> nal = Nal(1024 * 1024, 7);
  int result = 0;
  for (int i = 0; i < 200 && result == 0; ++i) {
    result = handler_->SendNal(nal.data(), static_cast<int>(nal.size()));
  }
  EXPECT_EQ(result, -1) << "the sender never gave up";
  EXPECT_FALSE(handler_->IsConnected());
}

}  // namespace
