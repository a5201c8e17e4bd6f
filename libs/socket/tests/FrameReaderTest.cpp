#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "libs/socket/FrameReader.h"
#include "libs/socket/tests/SocketTestSupport.h"

using namespace SocketNamespace;
using socket_test::Package;

namespace {

std::vector<uint8_t> Head(uint32_t bodyLength, uint8_t commandLength = 0, uint8_t start = 0xAD) {
  return {start, static_cast<uint8_t>(bodyLength >> 24), static_cast<uint8_t>(bodyLength >> 16),
          static_cast<uint8_t>(bodyLength >> 8), static_cast<uint8_t>(bodyLength), 0, 0, commandLength, 0};
}

// Feeds bytes the way the stream does: never more than the reader wants, at most `chunk` at a time.
struct Feed {
  std::vector<std::vector<uint8_t>> packages;
  bool broken = false;
};

Feed FeedBytes(FrameReader& reader, const std::vector<uint8_t>& bytes, size_t chunk) {
  Feed feed;
  size_t offset = 0;
  while (offset < bytes.size() && !feed.broken) {
    const size_t n = std::min({chunk, bytes.size() - offset, static_cast<size_t>(reader.Wanted())});
    std::memcpy(reader.Cursor(), bytes.data() + offset, n);
    offset += n;
    SocketBufferPtr package;
    if (!reader.Consume(static_cast<int32_t>(n), package)) feed.broken = true;
    if (package) feed.packages.emplace_back(package->Data(), package->Data() + package->Length());
  }
  return feed;
}

}  // namespace

TEST(FrameReaderTest, ReassemblesPackagesWhateverTheReadSizes) {
  const auto first = Package("abc", "\x01\x02");
  const auto second = Package("", "");
  const auto third = Package(std::string(36, 'c'), std::string(300, 'p'));
  std::string grown(200000, 'g');
  for (size_t i = 0; i < grown.size(); i += 997) grown[i] = static_cast<char>(i);
  const auto fourth = Package("grown", grown);  // its block is enlarged several times on the way
  std::vector<uint8_t> stream;
  for (const auto* p : {&first, &second, &third, &fourth}) stream.insert(stream.end(), p->begin(), p->end());

  for (size_t chunk : {1, 2, 9, 10, 64, 100000}) {
    FrameReader reader;
    const Feed feed = FeedBytes(reader, stream, chunk);
    EXPECT_FALSE(feed.broken) << "chunk " << chunk;
    ASSERT_EQ(feed.packages.size(), 4u) << "chunk " << chunk;
    EXPECT_EQ(feed.packages[0], first);
    EXPECT_EQ(feed.packages[1], second);
    EXPECT_EQ(feed.packages[2], third);
    EXPECT_EQ(feed.packages[3], fourth);
    EXPECT_FALSE(reader.ReceivingBody());
    EXPECT_EQ(reader.Wanted(), 9);
  }
}

TEST(FrameReaderTest, ReadsTheHeadThenExactlyTheRestOfThePackage) {
  FrameReader reader;
  EXPECT_EQ(reader.Wanted(), 9);
  FeedBytes(reader, Head(300), 9);
  EXPECT_TRUE(reader.ReceivingBody());
  EXPECT_EQ(reader.Wanted(), 301);
}

TEST(FrameReaderTest, EmptyBodyIsDeliveredAfterItsEndByte) {
  FrameReader reader;
  auto bytes = Head(0);
  const Feed head = FeedBytes(reader, bytes, 9);
  EXPECT_TRUE(head.packages.empty());
  EXPECT_EQ(reader.Wanted(), 1);
  const Feed end = FeedBytes(reader, {0x00}, 1);
  ASSERT_EQ(end.packages.size(), 1u);
  EXPECT_EQ(end.packages[0].size(), 10u);
}

TEST(FrameReaderTest, StartAndEndBytesAreNotCompared) {
  FrameReader reader;
  auto bytes = Head(2, 1, 0x11);
  bytes.insert(bytes.end(), {'x', 'y', 0x22});
  const Feed feed = FeedBytes(reader, bytes, 100);
  ASSERT_EQ(feed.packages.size(), 1u);
  EXPECT_EQ(feed.packages[0], bytes);
}

TEST(FrameReaderTest, BodyLengthLimits) {
  struct Case {
    uint32_t bodyLength;
    bool accepted;
  } cases[] = {
      {67108854, true},   // whole package exactly 64 MiB
      {67108855, false},  // below 0x4000000 but the whole package is one byte over
      {0x4000000, false},
      {0x4000001, false},
      {0xFFFFFFFF, false},
  };
  for (const auto& c : cases) {
    FrameReader reader;
    const Feed feed = FeedBytes(reader, Head(c.bodyLength), 9);
    EXPECT_EQ(!feed.broken, c.accepted) << c.bodyLength;
    if (c.accepted) {
      EXPECT_GT(reader.Wanted(), 0);
      EXPECT_LE(reader.Wanted(), FrameReader::kFirstBlockSize - 9) << "room for what has arrived, not what is announced";
    }
  }
}

// A peer that announces the largest package and sends only part of it holds no more than about
// twice what it sent: the room the reader offers is all that has been allocated.
TEST(FrameReaderTest, RoomGrowsWithTheBytesThatArrive) {
  const uint32_t bodyLength = 67108854;
  std::vector<uint8_t> bytes = Head(bodyLength);
  bytes.resize(size_t{3} << 20, 'b');
  FrameReader reader;
  size_t offset = 0;
  for (const size_t received : {size_t{9}, size_t{5000}, size_t{100000}, size_t{1} << 20, size_t{3} << 20}) {
    SCOPED_TRACE(received);
    while (offset < received) {
      const size_t n = std::min(received - offset, static_cast<size_t>(reader.Wanted()));
      std::memcpy(reader.Cursor(), bytes.data() + offset, n);
      SocketBufferPtr package;
      ASSERT_TRUE(reader.Consume(static_cast<int32_t>(n), package));
      offset += n;
    }
    const size_t block = received + static_cast<size_t>(reader.Wanted());
    EXPECT_LE(block, std::max<size_t>(FrameReader::kFirstBlockSize, 2 * received));
  }
}

TEST(FrameReaderTest, ALowerLimitBoundsTheWholePackage) {
  struct Case {
    int64_t limit;
    uint32_t bodyLength;
    bool accepted;
  } cases[] = {
      {1024, 1014, true},  // whole package exactly at the limit
      {1024, 1015, false},
      {1024, 0xFFFFFFFF, false},
      {0, 67108854, true},  // no usable limit keeps the largest
      {int64_t{1} << 40, 67108855, false},
  };
  for (const auto& c : cases) {
    FrameReader reader;
    reader.SetMaxPackageSize(c.limit);
    const Feed feed = FeedBytes(reader, Head(c.bodyLength), 9);
    EXPECT_EQ(!feed.broken, c.accepted) << c.limit << " " << c.bodyLength;
  }
}

TEST(FrameReaderTest, ResetDropsAPartlyReceivedPackage) {
  FrameReader reader;
  auto bytes = Head(1000);
  bytes.resize(500, 'b');
  FeedBytes(reader, bytes, 100);
  EXPECT_TRUE(reader.ReceivingBody());
  reader.Reset();
  EXPECT_FALSE(reader.ReceivingBody());
  const auto package = Package("ok", "");
  const Feed feed = FeedBytes(reader, package, 100);
  ASSERT_EQ(feed.packages.size(), 1u);
  EXPECT_EQ(feed.packages[0], package);
}

TEST(FrameReaderTest, HexDumpBreaksEverySixteenBytes) {
  std::vector<uint8_t> bytes(17);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(FrameReader::HexDump(bytes.data(), bytes.size()),
            "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n10 ");
}
