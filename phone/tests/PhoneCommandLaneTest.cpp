#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "phone/tests/TestPackets.h"
#include "phone/link/dispatch/PhoneCommandLane.h"
#include "tests/support/Waiting.h"

namespace {

TEST(PhoneCommandLaneTest, CommandsRunInOrderOffThePosterAndByteCommandsLeaveHalfTheRoom) {
  PhoneCommandLane lane("图片测试", 1000);
  std::promise<void> go;
  const std::shared_future<void> release = go.get_future().share();
  std::atomic<bool> holding{false};
  std::thread::id laneThread;
  const CommandPacket json = MakeJsonPacket(R"({"act":11,"cmd":13})", "10.0.0.2");
  ASSERT_TRUE(lane.Post(ZLJsonPacket(ZLJsonPacket::Parse(json.Payload(), json.Length()), json),
                        [&](const ZLJsonPacket& packet) {
                          laneThread = std::this_thread::get_id();
                          EXPECT_EQ(packet.GetCmd(), 13);
                          EXPECT_EQ(packet.PeerIpText(), "10.0.0.2");
                          holding = true;
                          release.wait();
                        }));
  ASSERT_TRUE(corvane::test::PollUntil([&] { return holding.load(); }));

  std::mutex mutex;
  std::vector<int> ran;
  auto record = [&](const CommandPacket& packet) {
    // Each copy keeps its own bytes and addresses after the poster's packet is gone.
    ASSERT_EQ(packet.Type(), CommandPacket::kByteCommand);
    ASSERT_EQ(packet.Length(), 3);
    EXPECT_EQ(packet.PeerIpText(), "10.0.0.2");
    EXPECT_EQ(packet.LocalIpText(), "10.0.0.1");
    std::lock_guard<std::mutex> lock(mutex);
    ran.push_back((packet.Payload()[1] << 8) | packet.Payload()[2]);
  };
  // A flood of byte commands takes half the room, the running command's place counted; the phone's
  // JSON commands keep the rest.
  const int bytes = static_cast<int>(lane.Capacity() / 2) - 1;
  const int jsons = static_cast<int>(lane.Capacity()) - 1 - bytes;
  for (int n = 0; n < bytes; ++n) {
    ASSERT_TRUE(lane.Post(MakePacket({0, 0xF5, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)}, "10.0.0.2"),
                          record));
  }
  EXPECT_FALSE(lane.Post(MakePacket({0, 0xF5, 0xFF, 0xFF}, "10.0.0.2"), record)) << "bytes took more than half";
  const CommandPacket later = MakeJsonPacket(R"({"act":11,"cmd":11})", "10.0.0.2");
  for (int n = 0; n < jsons; ++n) {
    ASSERT_TRUE(lane.Post(ZLJsonPacket(ZLJsonPacket::Parse(later.Payload(), later.Length()), later),
                          [&, n](const ZLJsonPacket&) {
                            std::lock_guard<std::mutex> lock(mutex);
                            ran.push_back(bytes + n);
                          }))
        << n;
  }
  EXPECT_FALSE(lane.Post(ZLJsonPacket(ZLJsonPacket::Parse(later.Payload(), later.Length()), later),
                         [](const ZLJsonPacket&) {}))
      << "a full lane took one more";

  go.set_value();
  ASSERT_TRUE(corvane::test::PollUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return ran.size() == lane.Capacity() - 1;
  }));
  lane.Stop();
  EXPECT_NE(laneThread, std::this_thread::get_id());
  for (int n = 0; n < static_cast<int>(ran.size()); ++n) {
    ASSERT_EQ(ran[n], n);
  }
  EXPECT_FALSE(lane.Post(MakePacket({0, 0xF5, 0, 0}, "10.0.0.2"), record)) << "a stopped lane took a command";
}

// JSON commands in datagrams (anyone may put the phone's address on one) take at most half the
// room, as byte commands do: the phone's awaited commands over TCP keep the rest.
TEST(PhoneCommandLaneTest, JsonDatagramsLeaveHalfTheRoomToTheJsonOverTcp) {
  PhoneCommandLane lane("放大镜", 8);
  std::promise<void> go;
  const std::shared_future<void> release = go.get_future().share();
  std::atomic<bool> holding{false};
  const auto post = [&lane, &holding, release](uint64_t connection) {
    const CommandPacket raw = MakeJsonPacket(R"({"act":10,"cmd":20})", "10.0.0.2", connection);
    return lane.Post(ZLJsonPacket(ZLJsonPacket::Parse(raw.Payload(), raw.Length()), raw),
                     [&holding, release](const ZLJsonPacket&) {
                       holding = true;
                       release.wait();
                     });
  };
  ASSERT_TRUE(post(kTestConnection));
  ASSERT_TRUE(corvane::test::PollUntil([&] { return holding.load(); }));
  int datagrams = 0;
  while (post(CommandPacket::kDatagram)) {
    ++datagrams;
  }
  EXPECT_EQ(datagrams, 3) << "half the room, the running command's place counted";
  int overTcp = 0;
  while (post(kTestConnection)) {
    ++overTcp;
  }
  EXPECT_EQ(overTcp, 4) << "the datagrams took more than half";
  go.set_value();
  lane.Stop();
}

}  // namespace
