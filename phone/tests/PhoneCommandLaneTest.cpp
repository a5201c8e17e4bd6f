#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "phone/tests/TestPackets.h"
#include "phone/link/dispatch/PhoneCommandLane.h"
#include "phone/link/packet/DatagramScope.h"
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

// Holds a lane's thread with a command of the phone's until released, so that what is posted
// meanwhile waits; records what then runs, in order, with whether it ran as a datagram's command.
class HeldLane {
 public:
  explicit HeldLane(PhoneCommandLane& lane) : lane_(lane), release_(go_.get_future().share()) {
    const CommandPacket raw = MakeJsonPacket(R"({"act":11,"cmd":13})", "10.0.0.2");
    EXPECT_TRUE(lane_.Post(ZLJsonPacket(ZLJsonPacket::Parse(raw.Payload(), raw.Length()), raw),
                           [this](const ZLJsonPacket&) {
                             holding_ = true;
                             release_.wait();
                           }));
    EXPECT_TRUE(corvane::test::PollUntil([this] { return holding_.load(); }));
  }
  // Stops the lane: nothing runs on it once the recorder is gone.
  ~HeldLane() {
    Release();
    lane_.Stop();
  }

  bool PostJson(const std::string& text, uint64_t connection, const std::string& name) {
    const CommandPacket raw = MakeJsonPacket(text, "10.0.0.2", connection);
    return lane_.Post(ZLJsonPacket(ZLJsonPacket::Parse(raw.Payload(), raw.Length()), raw),
                      [this, name](const ZLJsonPacket&) { Record(name); });
  }
  bool PostBytes(const std::vector<uint8_t>& bytes, uint64_t connection, const std::string& name) {
    std::vector<uint8_t> packet{0};
    packet.insert(packet.end(), bytes.begin(), bytes.end());
    return lane_.Post(MakePacket(packet, "10.0.0.2", "10.0.0.1", connection),
                      [this, name](const CommandPacket&) { Record(name); });
  }
  void Release() {
    if (!released_) {
      released_ = true;
      go_.set_value();
    }
  }
  // What ran, once `count` commands have; "(datagram)" marks those that ran as a datagram's.
  std::vector<std::string> Ran(std::size_t count) {
    EXPECT_TRUE(corvane::test::PollUntil([&] {
      std::lock_guard<std::mutex> lock(mutex_);
      return ran_.size() >= count;
    })) << "fewer commands ran than were queued";
    // A datagram posted last runs after every other (those of the phone's connections go first):
    // once it has, nothing more is coming.
    auto done = std::make_shared<std::promise<void>>();
    EXPECT_TRUE(lane_.Post(MakePacket({0, 0xFF}, "10.0.0.2", "10.0.0.1", CommandPacket::kDatagram),
                           [done](const CommandPacket&) { done->set_value(); }));
    EXPECT_EQ(done->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::lock_guard<std::mutex> lock(mutex_);
    return ran_;
  }

 private:
  void Record(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    ran_.push_back(DatagramScope::Active() ? name + " (datagram)" : name);
  }

  PhoneCommandLane& lane_;
  std::promise<void> go_;
  std::shared_future<void> release_;
  std::atomic<bool> holding_{false};
  bool released_ = false;
  std::mutex mutex_;
  std::vector<std::string> ran_;
};

// Datagrams (anyone may put the phone's address on one) have a room of their own, half the lane's:
// however many wait, the phone's commands over TCP keep all of theirs.
TEST(PhoneCommandLaneTest, DatagramsTakeARoomOfTheirOwnAndLeaveTheTcpCommandsTheirs) {
  PhoneCommandLane lane("放大镜", 8);
  HeldLane held(lane);
  int datagrams = 0;
  while (held.PostJson(R"({"act":10,"cmd":21,"center_x":)" + std::to_string(datagrams) + "}",
                       CommandPacket::kDatagram, "datagram")) {
    ++datagrams;
  }
  EXPECT_EQ(datagrams, 4) << "half the room";
  int overTcp = 0;
  while (held.PostJson(R"({"act":10,"cmd":20})", kTestConnection, "tcp")) {
    ++overTcp;
  }
  EXPECT_EQ(overTcp, 7) << "the whole room but the running command's place";
}

// What waits when the lane's thread is free again, and in what order it runs: the phone's
// commands over TCP first, in their order, then the datagrams' in theirs; a datagram that repeats
// the newest one that waits is not queued, one that repeats an older one is, as it changes the end.
TEST(PhoneCommandLaneTest, TheTcpCommandsGoFirstAndRepeatedDatagramsCollapse) {
  struct Post {
    bool datagram;
    std::string json;  // empty: the byte command `bytes`
    std::vector<uint8_t> bytes;
    std::string name;
    bool queued;
  };
  const std::string show = R"({"act":11,"cmd":1,"filename":"课件.jpg","position":1})";
  const std::string otherShow = R"({"act":11,"cmd":1,"filename":"课件.jpg","position":2})";
  const std::string undo = R"({"act":11,"cmd":15,"step":-1})";
  struct Case {
    const char* name;
    std::vector<Post> posts;
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {"the phone's TCP commands overtake the datagrams that came before them",
       {{true, show, {}, "d1", true}, {false, undo, {}, "t1", true}, {true, otherShow, {}, "d2", true},
        {false, show, {}, "t2", true}},
       {"t1", "t2", "d1 (datagram)", "d2 (datagram)"}},
      {"a datagram that repeats the newest waiting one is not queued, one that repeats an older one is",
       {{true, show, {}, "d1", true}, {true, show, {}, "d2", false}, {true, otherShow, {}, "d3", true},
        {true, show, {}, "d4", true}},
       {"d1 (datagram)", "d3 (datagram)", "d4 (datagram)"}},
      {"the same members in another order or spacing repeat a command, another value does not",
       {{true, undo, {}, "d1", true}, {true, R"( {"cmd":15, "step":-1, "act":11} )", {}, "d2", false},
        {true, R"({"step":-2,"cmd":15,"act":11})", {}, "d3", true}},
       {"d1 (datagram)", "d3 (datagram)"}},
      {"the phone's TCP commands are carried out every time",
       {{false, undo, {}, "t1", true}, {false, undo, {}, "t2", true}},
       {"t1", "t2"}},
      {"a TCP command is no repeat of a waiting datagram",
       {{true, undo, {}, "d1", true}, {false, undo, {}, "t1", true}, {true, undo, {}, "d2", false}},
       {"t1", "d1 (datagram)"}},
      {"byte datagrams collapse as JSON ones do, in one order with them",
       {{true, "", {0xF5, 0x10, 0x00, 0x20, 0x00}, "move", true},
        {true, "", {0xF5, 0x10, 0x00, 0x20, 0x00}, "same move", false},
        {true, undo, {}, "undo", true},
        {true, "", {0xF6, 0x10, 0x00, 0x20, 0x00}, "up", true},
        {false, "", {0xF5, 0x10, 0x00, 0x20, 0x00}, "move over TCP", true}},
       {"move over TCP", "move (datagram)", "undo (datagram)", "up (datagram)"}},
  };
  for (const Case& c : cases) {
    PhoneCommandLane lane("图片", 1000);
    HeldLane held(lane);
    std::size_t queued = 0;
    for (const Post& post : c.posts) {
      const uint64_t connection = post.datagram ? CommandPacket::kDatagram : kTestConnection;
      const bool taken = post.json.empty() ? held.PostBytes(post.bytes, connection, post.name)
                                           : held.PostJson(post.json, connection, post.name);
      EXPECT_EQ(taken, post.queued) << c.name << ": " << post.name;
      queued += taken;
    }
    held.Release();
    EXPECT_EQ(held.Ran(queued), c.ran) << c.name;
  }
}

// Datagrams' commands run while their allowance lasts: cheap JSON ones twenty at a time, then no
// more until it has grown again; byte commands on an allowance of their own, and the phone's TCP
// commands on none.
TEST(PhoneCommandLaneTest, DatagramsPastTheirAllowanceAreDroppedAndOthersStillRun) {
  // The allowance's clock stands still: each command is charged its least, however loaded the
  // machine, and no new second gives the allowance back.
  const DatagramAllowance::Clock::time_point still{};
  PhoneCommandLane lane("图片", 1000, [still] { return still; });
  HeldLane held(lane);
  const int floods = 200;
  for (int n = 0; n < floods; ++n) {
    ASSERT_TRUE(held.PostJson(R"({"act":11,"cmd":15,"step":-)" + std::to_string(n + 1) + "}",
                              CommandPacket::kDatagram, "undo"));
  }
  ASSERT_TRUE(held.PostBytes({0xF4, 0, 1, 0, 1}, CommandPacket::kDatagram, "pen"));
  for (int n = 0; n < 30; ++n) {
    ASSERT_TRUE(held.PostJson(R"({"act":11,"cmd":13})", kTestConnection, "tcp"));
  }
  held.Release();
  // The thirty over TCP and the pen's down at least; then the undos that found allowance.
  std::vector<std::string> ran = held.Ran(31);
  const auto count = [&ran](const std::string& name) {
    return std::count(ran.begin(), ran.end(), name);
  };
  EXPECT_EQ(count("tcp"), 30);
  EXPECT_EQ(count("pen (datagram)"), 1);
  const long undos = count("undo (datagram)");
  const long allowed = PhoneCommandLane::kJsonDatagramTime / PhoneCommandLane::kJsonDatagramLeast;
  EXPECT_EQ(undos, allowed) << "a second's allowance, and no more";
}

}  // namespace
