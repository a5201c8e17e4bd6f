#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "phone/link/packet/CommandPacket.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "tests/support/LogCapture.h"

namespace {

ReceivedPacket Entry(uint8_t marker) {
  ReceivedPacket entry;
  entry.peerIp = Ipv4Address::Parse("10.0.0.1").value();
  entry.data.reset(new uint8_t[1]{marker});
  entry.length = 1;
  return entry;
}

TEST(ReceivedPacketQueueTest, EntriesLeaveInPushOrder) {
  ReceivedPacketQueue queue;
  for (uint8_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(queue.Push(Entry(i)));
  }
  for (uint8_t i = 0; i < 5; ++i) {
    ReceivedPacket entry;
    ASSERT_TRUE(queue.Pop(entry, false));
    EXPECT_EQ(entry.data[0], i);
  }
  ReceivedPacket entry;
  EXPECT_FALSE(queue.Pop(entry, false));
}

TEST(ReceivedPacketQueueTest, FullQueueMakesTheProducerWaitAndDropsNothing) {
  ReceivedPacketQueue queue(3);
  for (uint8_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(queue.Push(Entry(i)));
  }
  std::atomic<bool> pushed{false};
  std::thread producer([&] {
    queue.Push(Entry(3));
    pushed = true;
  });
  // The producer must still be waiting: nothing was taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(pushed);
  ReceivedPacket entry;
  ASSERT_TRUE(queue.Pop(entry, true));
  EXPECT_EQ(entry.data[0], 0);
  producer.join();
  EXPECT_TRUE(pushed);
  for (uint8_t i = 1; i <= 3; ++i) {
    ASSERT_TRUE(queue.Pop(entry, false));
    EXPECT_EQ(entry.data[0], i) << "the oldest waiting packet must not be lost";
  }
}

TEST(ReceivedPacketQueueTest, StopWakesWaitersOnBothSides) {
  ReceivedPacketQueue empty;
  std::thread consumer([&] {
    ReceivedPacket entry;
    EXPECT_FALSE(empty.Pop(entry, true));
  });
  ReceivedPacketQueue full(1);
  ASSERT_TRUE(full.Push(Entry(0)));
  std::thread producer([&] { EXPECT_FALSE(full.Push(Entry(1))); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  empty.Stop();
  full.Stop();
  consumer.join();
  producer.join();
}

// The lanes, sorted as the program sorts them: the logged-in phone's address (which the test may
// change, as a login does) to the phone's lanes, anyone else to the others'. A sender goes by a
// letter, which is also the last byte of its address, and each packet carries it and a number:
// "p1" is the first packet of the phone 'p' (10.0.0.112). Packets come over a TCP connection unless
// a test sends them as datagrams, of byte or JSON commands.
class LanesTest : public ::testing::Test {
 protected:
  LanesTest() : queue_(ReceivedPacketQueue::kLimit, kOthers) {
    queue_.SortBy([this](const ReceivedPacket& entry) {
      return entry.peerIp == Address(loggedIn_) ? PacketLane::kPhone : PacketLane::kOthers;
    });
  }

  static constexpr std::size_t kOthers = 12;

  static Ipv4Address Address(char sender) { return Ipv4Address::Parse("10.0.0." + std::to_string(sender)).value(); }

  enum class Way { kTcp, kByteDatagram, kTextDatagram };

  // Pushes `count` packets of `sender`, numbered on from its last; how many were dropped.
  int Push(char sender, int count, Way way = Way::kTcp) {
    int dropped = 0;
    for (int i = 0; i < count; ++i) {
      ReceivedPacket entry;
      entry.peerIp = Address(sender);
      entry.connection = way == Way::kTcp ? 1 : CommandPacket::kDatagram;
      const uint8_t type = way == Way::kTextDatagram ? CommandPacket::kJsonCommand : CommandPacket::kByteCommand;
      entry.data.reset(new uint8_t[3]{type, static_cast<uint8_t>(sender), static_cast<uint8_t>(++numbers_[sender])});
      entry.length = 3;
      bool wasDropped = false;
      EXPECT_TRUE(queue_.Push(std::move(entry), &wasDropped));
      dropped += wasDropped ? 1 : 0;
    }
    return dropped;
  }

  // What the worker takes, in order, until the queue is empty.
  std::vector<std::string> Drain() {
    std::vector<std::string> taken;
    ReceivedPacket entry;
    while (queue_.Pop(entry, false)) {
      taken.push_back(std::string(1, static_cast<char>(entry.data[1])) + std::to_string(entry.data[2]));
    }
    return taken;
  }

  char loggedIn_ = 'p';
  ReceivedPacketQueue queue_;
  std::map<char, int> numbers_;
};

TEST_F(LanesTest, ThePhonesPacketsAreTakenBeforeOthersWaiting) {
  Push('s', 2);
  Push('p', 2);
  Push('t', 1);
  Push('p', 1);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"p1", "p2", "p3", "s1", "s2", "t1"}));
}

TEST_F(LanesTest, OthersGetASmallLaneAndOneSenderOnlyItsShareOfIt) {
  corvane::test::LogCapture log;
  Push('s', 20);  // one stranger's flood: its share, no more
  Push('t', 20);  // a second stranger: what is left of the lane
  Push('p', 3);   // the phone never loses a packet
  EXPECT_EQ(queue_.Size(), kOthers + 3);
  const std::vector<std::string> taken = Drain();
  EXPECT_EQ(std::count_if(taken.begin(), taken.end(), [](const std::string& t) { return t[0] == 's'; }),
            static_cast<long>(ReceivedPacketQueue::kShareOfOne));
  EXPECT_EQ(std::count_if(taken.begin(), taken.end(), [](const std::string& t) { return t[0] == 't'; }),
            static_cast<long>(kOthers - ReceivedPacketQueue::kShareOfOne));
  EXPECT_TRUE(log.Contains("dropped a packet from 10.0.0.115"));
  // Taken out, the stranger may queue again.
  Push('s', 1);
  EXPECT_EQ(Drain(), std::vector<std::string>{"s21"});
}

TEST_F(LanesTest, APhoneLoggingInKeepsItsPacketsInOrder) {
  loggedIn_ = 'x';  // nobody
  Push('s', 9);  // logging in: one more than its share, which is dropped
  Push('t', 1);
  loggedIn_ = 's';  // the login was carried out: its later packets follow its earlier ones
  Push('s', 5);
  const std::vector<std::string> expected = {"s1", "s2", "s3", "s4", "s5", "s6", "s7",
                                             "s8", "t1", "s10", "s11", "s12", "s13", "s14"};
  EXPECT_EQ(Drain(), expected);
  // Nothing of it waits among the others any more: its lane is its own again.
  Push('t', 1);
  Push('s', 1);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"s15", "t2"}));
}

// A flood of datagrams with the phone's address on it (anyone can send those) delays the phone's
// TCP commands by no more than the packet being carried out.
TEST_F(LanesTest, ThePhonesTcpPacketsGoBeforeItsDatagrams) {
  Push('s', 1);
  Push('p', 2, Way::kTextDatagram);
  Push('p', 2, Way::kByteDatagram);
  Push('p', 1);
  Push('p', 1, Way::kByteDatagram);
  Push('p', 1);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"p5", "p7", "p1", "p2", "p3", "p4", "p6", "s1"}));
}

TEST_F(LanesTest, FewOfThePhonesJsonDatagramsWaitAndNoneOfItsOtherPackets) {
  corvane::test::LogCapture log;
  const int flood = 40;
  const struct {
    const char* name;
    Way way;
    int dropped;
  } cases[] = {
      {"JSON datagrams", Way::kTextDatagram, flood - static_cast<int>(ReceivedPacketQueue::kDatagramTextLimit)},
      {"byte datagrams", Way::kByteDatagram, 0},
      {"TCP packets", Way::kTcp, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Push('p', flood, c.way), c.dropped) << c.name;
  }
  EXPECT_TRUE(log.Contains("dropped a JSON datagram from 10.0.0.112"));
  EXPECT_EQ(Drain().size(), ReceivedPacketQueue::kDatagramTextLimit + 2 * flood);
  // Taken out, they make room again.
  EXPECT_EQ(Push('p', 1, Way::kTextDatagram), 0);
}

// Datagrams with the address of a phone that is logging in (a forger's among them) wait among the
// others' packets; once it is logged in, its TCP packets do not wait behind them.
TEST_F(LanesTest, APhoneLoggingInIsNotHeldBehindDatagramsWithItsAddress) {
  loggedIn_ = 'x';
  Push('s', 3, Way::kTextDatagram);
  loggedIn_ = 's';
  Push('s', 1);
  Push('s', 20, Way::kTextDatagram);
  const std::vector<std::string> taken = Drain();
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken[0], "s4") << "the TCP packet waited behind the datagrams";
  EXPECT_EQ(taken.back(), "s3");
}

TEST(ReceivedPacketQueueTest, APacketSortedOutIsNeverQueued) {
  ReceivedPacketQueue queue;
  queue.SortBy([](const ReceivedPacket&) { return PacketLane::kDropped; });
  bool dropped = false;
  EXPECT_TRUE(queue.Push(Entry(1), &dropped));
  EXPECT_TRUE(dropped);
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(ReceivedPacketQueueTest, APushSaysWhetherItsPacketWasDropped) {
  ReceivedPacketQueue queue(ReceivedPacketQueue::kLimit, 1);
  queue.SortBy([](const ReceivedPacket& entry) {
    return entry.data[0] == 0 ? PacketLane::kPhone : PacketLane::kOthers;
  });
  const struct {
    const char* name;
    uint8_t marker;
    bool dropped;
  } cases[] = {
      {"the phone's", 0, false},
      {"another's, with room", 1, false},
      {"another's, without room", 2, true},
      {"the phone's, whatever the others' lane holds", 0, false},
  };
  for (const auto& c : cases) {
    bool dropped = !c.dropped;
    EXPECT_TRUE(queue.Push(Entry(c.marker), &dropped)) << c.name;
    EXPECT_EQ(dropped, c.dropped) << c.name;
  }
}

TEST(ReceivedPacketQueueTest, AFullOthersLaneNeverHoldsTheServer) {
  ReceivedPacketQueue queue(ReceivedPacketQueue::kLimit, 1);
  queue.SortBy([](const ReceivedPacket&) { return PacketLane::kOthers; });
  // The pushing thread would wait here for good if a full lane held it.
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(queue.Push(Entry(static_cast<uint8_t>(i))));
  }
  EXPECT_EQ(queue.Size(), 1u);
}

}  // namespace
