#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "media/AudioChunkQueue.h"

namespace {

std::vector<uint8_t> Bytes(size_t size, uint8_t first) {
  std::vector<uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

struct ReadCase {
  const char* name;
  std::vector<size_t> pushes;
  size_t read;
  size_t expectRead;
  std::vector<size_t> expectLeft;  // bytes left per chunk, from the head
};

class AudioChunkQueueReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AudioChunkQueueReadTest, ReadsTheOldestBytesAndKeepsTheRest) {
  const ReadCase& c = GetParam();
  AudioChunkQueue queue(1 << 20);
  std::vector<uint8_t> all;
  for (size_t size : c.pushes) {
    const std::vector<uint8_t> piece = Bytes(size, static_cast<uint8_t>(all.size()));
    all.insert(all.end(), piece.begin(), piece.end());
    queue.Push(piece.data(), piece.size());
  }
  std::vector<uint8_t> out(c.read, 0xEE);
  ASSERT_EQ(queue.Read(out.data(), out.size()), c.expectRead);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.expectRead, all.begin()));
  ASSERT_EQ(queue.Chunks(), c.expectLeft.size());
  size_t left = 0;
  for (size_t i = 0; i < c.expectLeft.size(); ++i) {
    EXPECT_EQ(queue.ChunkBytesLeft(i), c.expectLeft[i]) << "chunk " << i;
    left += c.expectLeft[i];
  }
  EXPECT_EQ(queue.Bytes(), left);
  std::vector<uint8_t> rest(left);
  EXPECT_EQ(queue.Read(rest.data(), rest.size()), left);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.begin() + c.expectRead));
}

INSTANTIATE_TEST_SUITE_P(
    Reads, AudioChunkQueueReadTest,
    ::testing::Values(ReadCase{"ShortPieceThenSilence", {3000}, 4096, 3000, {}},
                      ReadCase{"AcrossChunks", {1000, 1000, 1000}, 1500, 1500, {500, 1000}},
                      ReadCase{"ExactlyOneChunk", {1000, 1000}, 1000, 1000, {1000}},
                      ReadCase{"Empty", {}, 4096, 0, {}},
                      ReadCase{"EmptyPushesAreNotChunks", {0, 10, 0}, 4, 4, {6}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CapCase {
  const char* name;
  size_t capacity;
  std::vector<size_t> pushes;
  size_t expectDroppedByLast;
  size_t expectBytes;
  size_t expectFirstByte;  // offset in the pushed stream of the oldest byte kept
};

class AudioChunkQueueCapTest : public ::testing::TestWithParam<CapCase> {};

TEST_P(AudioChunkQueueCapTest, DropsTheOldestBeyondItsCapacity) {
  const CapCase& c = GetParam();
  AudioChunkQueue queue(c.capacity);
  size_t offset = 0;
  size_t dropped = 0;
  for (size_t size : c.pushes) {
    const std::vector<uint8_t> piece = Bytes(size, static_cast<uint8_t>(offset));
    dropped = queue.Push(piece.data(), piece.size());
    offset += size;
  }
  EXPECT_EQ(dropped, c.expectDroppedByLast);
  EXPECT_EQ(queue.Bytes(), c.expectBytes);
  EXPECT_LE(queue.Bytes(), c.capacity);
  uint8_t first = 0;
  ASSERT_EQ(queue.Read(&first, 1), c.expectBytes > 0 ? 1u : 0u);
  if (c.expectBytes > 0) {
    EXPECT_EQ(first, static_cast<uint8_t>(c.expectFirstByte));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Caps, AudioChunkQueueCapTest,
    ::testing::Values(CapCase{"UpToTheCapNothingGoes", 3000, {1000, 1000, 1000}, 0, 3000, 0},
                      CapCase{"AWholeOldChunkGoes", 3000, {1000, 1000, 1000, 1000}, 1000, 3000, 1000},
                      CapCase{"PartOfTheOldestGoes", 3000, {2000, 1500}, 500, 3000, 500},
                      CapCase{"AnOversizedPieceKeepsItsNewestPart", 3000, {1000, 5000}, 1000, 3000, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioChunkQueueTest, InitAndClearEmptyIt) {
  AudioChunkQueue queue(100);
  const std::vector<uint8_t> piece = Bytes(80, 0);
  queue.Push(piece.data(), piece.size());
  queue.Clear();
  EXPECT_EQ(queue.Bytes(), 0u);
  EXPECT_EQ(queue.Chunks(), 0u);
  queue.Push(piece.data(), piece.size());
  queue.Init(1000);
  EXPECT_EQ(queue.Bytes(), 0u);
  EXPECT_EQ(queue.Capacity(), 1000u);
}

}  // namespace
