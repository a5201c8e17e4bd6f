// The servers' listening at start-up: a port another program holds is told, tried again from the
// event loop until it is free, and the teacher is told once every server listens.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "startup/NetworkListening.h"
#include "tests/support/OffscreenApp.h"

namespace {

using std::chrono::milliseconds;

struct ListeningCase {
  const char* name;
  // What each try finds held, in turn (0: every server listens); the last one repeats.
  std::vector<uint16_t> held;
  // What the teacher is told, in order.
  std::vector<uint16_t> told;
};

class NetworkListeningTest : public ::testing::TestWithParam<ListeningCase> {};

TEST_P(NetworkListeningTest, AHeldPortIsToldAndTriedAgainUntilItIsFree) {
  corvane::test::OffscreenApp();
  const ListeningCase& c = GetParam();
  std::size_t tries = 0;
  std::vector<uint16_t> told;
  NetworkListening listening(
      [&](uint16_t& heldPort) {
        heldPort = c.held[std::min(tries++, c.held.size() - 1)];
        return heldPort == 0;
      },
      [&told](uint16_t heldPort) { told.push_back(heldPort); }, milliseconds(5), milliseconds(20));

  EXPECT_EQ(listening.Start(), c.held.front() == 0);
  ASSERT_TRUE(corvane::test::PumpUntil([&] { return tries >= c.held.size(); })) << tries << " tries";
  // A last pass of the event loop: no try is made once everything listens.
  corvane::test::PumpUntil([&] { return told.size() >= c.told.size(); });
  EXPECT_EQ(told, c.told);
  EXPECT_EQ(tries, c.held.size()) << "tried on after every server listened";
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NetworkListeningTest,
    ::testing::Values(ListeningCase{"AllListenAtOnce", {0}, {}},
                      ListeningCase{"HeldThenFree", {7991, 7991, 7991, 0}, {7991, 0}},
                      ListeningCase{"AnotherPortHeldNext", {7991, 7995, 0}, {7991, 7995, 0}}),
    [](const ::testing::TestParamInfo<ListeningCase>& info) { return std::string(info.param.name); });

}  // namespace
