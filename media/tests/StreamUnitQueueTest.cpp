// The phone stream's waiting units: bounded by bytes as well as by places, with decoding resumed at
// the next unit it can start from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "media/StreamByteBudget.h"
#include "media/StreamUnitQueue.h"
#include "tests/support/LogCapture.h"

namespace {

using Result = StreamUnitQueue::PushResult;

std::vector<uint8_t> UnitOf(std::size_t bytes, uint8_t first) { return std::vector<uint8_t>(bytes, first); }

// The first byte of every unit queued, oldest first; empties the queue.
std::vector<uint8_t> Drain(StreamUnitQueue& queue) {
  std::vector<uint8_t> firsts;
  StreamUnitQueue::Unit unit;
  while (queue.Pop(unit, false)) firsts.push_back(unit.empty() ? 0 : unit[0]);
  return firsts;
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(StreamUnitQueueTest, UnitsPastTheBytesBoundAreDroppedUpToTheNextStartingPoint) {
  struct Push {
    std::size_t bytes;
    bool startsDecoding;
    Result expected;
  };
  const struct {
    const char* name;
    std::vector<Push> pushes;
    std::vector<uint8_t> queued;  // the pushes' indexes (1-based) that wait, in order
  } cases[] = {
      {"units within the bound all wait",
       {{400, true, Result::kQueued}, {300, false, Result::kQueued}, {300, false, Result::kQueued}},
       {1, 2, 3}},
      {"a unit past the bound is dropped, and so is what refers to it",
       {{600, true, Result::kQueued}, {500, false, Result::kDropped}, {10, false, Result::kDropped},
        {10, true, Result::kQueued}, {10, false, Result::kQueued}},
       {1, 4, 5}},
      {"a starting point past the bound is dropped too, the next one that fits resumes",
       {{900, true, Result::kQueued}, {200, true, Result::kDropped}, {50, false, Result::kDropped},
        {50, true, Result::kQueued}},
       {1, 4}},
      {"one unit larger than the whole bound", {{1001, true, Result::kDropped}, {1000, true, Result::kQueued}}, {2}},
  };
  for (const auto& c : cases) {
    StreamByteBudget budget(1000);
    StreamUnitQueue queue(50, budget, "video");
    for (std::size_t i = 0; i < c.pushes.size(); ++i) {
      const Push& push = c.pushes[i];
      EXPECT_EQ(queue.Push(UnitOf(push.bytes, static_cast<uint8_t>(i + 1)), push.startsDecoding), push.expected)
          << c.name << ", push " << i + 1;
    }
    EXPECT_LE(budget.Held(), budget.Max()) << c.name;
    EXPECT_EQ(Drain(queue), c.queued) << c.name;
    EXPECT_EQ(budget.Held(), 0u) << c.name << ": popped units give their bytes back";
  }
}

TEST(StreamUnitQueueTest, QueuesShareTheBudgetAndGiveItBackHoweverUnitsLeave) {
  StreamByteBudget budget(1000);
  StreamUnitQueue video(50, budget, "video");
  StreamUnitQueue audio(50, budget, "audio");
  ASSERT_EQ(video.Push(UnitOf(800, 1), true), Result::kQueued);
  EXPECT_EQ(audio.Push(UnitOf(300, 2), true), Result::kDropped);
  EXPECT_EQ(audio.Push(UnitOf(200, 3), true), Result::kQueued);
  EXPECT_EQ(budget.Held(), 1000u);

  video.Clear();
  EXPECT_EQ(budget.Held(), 200u) << "cleared units give their bytes back";
  audio.Stop();
  EXPECT_EQ(audio.Push(UnitOf(100, 4), true), Result::kStopped);
  EXPECT_EQ(budget.Held(), 200u) << "a refused unit keeps nothing";
  audio.Clear();
  EXPECT_EQ(budget.Held(), 0u);
  EXPECT_EQ(video.Push(UnitOf(1000, 5), false), Result::kQueued) << "a clear ends the wait for a starting point";
}

TEST(StreamUnitQueueTest, AFloodOfLargeKeyFramesHoldsNoMoreThanTheBoundAndLogsAboutOnceASecond) {
  // The phone's largest units against a small bound, with no decoder taking any: without the bound
  // the places alone would hold the whole flood.
  constexpr std::size_t kBound = 8u << 20;
  constexpr std::size_t kUnit = 1u << 20;
  constexpr int kUnits = 600;
  StreamByteBudget budget(kBound);
  StreamUnitQueue queue(kUnits, budget, "video");
  corvane::test::LogCapture log;
  const std::size_t residentBefore = ResidentBytes();
  std::size_t residentPeak = residentBefore;
  const auto start = std::chrono::steady_clock::now();
  int queued = 0;
  for (int i = 0; i < kUnits; ++i) {
    std::vector<uint8_t> unit(kUnit, 0x65);
    queued += queue.Push(std::move(unit), true) == Result::kQueued ? 1 : 0;
    EXPECT_LE(budget.Held(), kBound);
    residentPeak = std::max(residentPeak, ResidentBytes());
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(queued, static_cast<int>(kBound / kUnit));
  // Freed units may linger in the allocator (the address sanitizer keeps up to 256 MiB of them):
  // still well below the 600 MiB of the flood.
  EXPECT_LT(residentPeak - residentBefore, kBound + (384u << 20));
  const std::vector<std::string> lines = log.Lines();
  const auto dropLines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("video unit of") != std::string::npos;
  });
  EXPECT_GE(dropLines, 1);
  EXPECT_LE(dropLines, seconds + 2);
}

}  // namespace
