#include <gtest/gtest.h>

#include <string>

#include "phone/link/client/LoginThrottle.h"

namespace {

using std::chrono::milliseconds;
using Clock = LoginThrottle::Clock;

Ipv4Address GuessingIp(const std::string& text) { return Ipv4Address::Parse(text).value(); }

class LoginThrottleTest : public ::testing::Test {
 protected:
  // Wrong passwords from `address` at `now`, each checked; returns the last pause.
  milliseconds Fail(Ipv4Address address, int times) {
    milliseconds pause{0};
    for (int i = 0; i < times; ++i) {
      EXPECT_TRUE(throttle_.MayCheck(address, now_)) << "guess " << i;
      pause = throttle_.RecordFailure(address, now_);
    }
    return pause;
  }

  LoginThrottle throttle_;
  Clock::time_point now_ = Clock::now();
};

TEST_F(LoginThrottleTest, TheFirstWrongPasswordsAreCheckedThenThePauseDoublesUpToItsCap) {
  EXPECT_EQ(Fail(GuessingIp("10.0.0.9"), LoginThrottle::kFreeFailures - 1), milliseconds(0));
  const struct {
    milliseconds pause;
  } steps[] = {{milliseconds(1000)}, {milliseconds(2000)}, {milliseconds(4000)}, {milliseconds(8000)},
               {milliseconds(16000)}, {milliseconds(32000)}, {milliseconds(60000)}, {milliseconds(60000)}};
  for (const auto& step : steps) {
    EXPECT_EQ(throttle_.RecordFailure(GuessingIp("10.0.0.9"), now_), step.pause);
    EXPECT_FALSE(throttle_.MayCheck(GuessingIp("10.0.0.9"), now_ + step.pause - milliseconds(1)));
    now_ += step.pause;
    EXPECT_TRUE(throttle_.MayCheck(GuessingIp("10.0.0.9"), now_));
  }
}

TEST_F(LoginThrottleTest, GuessesDuringAPauseDoNotLengthenIt) {
  Fail(GuessingIp("10.0.0.9"), LoginThrottle::kFreeFailures);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_FALSE(throttle_.MayCheck(GuessingIp("10.0.0.9"), now_ + milliseconds(i)));
  }
  EXPECT_TRUE(throttle_.MayCheck(GuessingIp("10.0.0.9"), now_ + LoginThrottle::kFirstPause));
}

TEST_F(LoginThrottleTest, OtherAddressesAndARightPasswordAreNotHeldBack) {
  Fail(GuessingIp("10.0.0.9"), LoginThrottle::kFreeFailures);
  EXPECT_FALSE(throttle_.MayCheck(GuessingIp("10.0.0.9"), now_));
  EXPECT_TRUE(throttle_.MayCheck(GuessingIp("10.0.0.2"), now_));

  // After the pause the right password clears the address: its next slip is free again.
  now_ += LoginThrottle::kMaxPause;
  throttle_.RecordSuccess(GuessingIp("10.0.0.9"));
  EXPECT_EQ(throttle_.RecordFailure(GuessingIp("10.0.0.9"), now_), milliseconds(0));
  EXPECT_TRUE(throttle_.MayCheck(GuessingIp("10.0.0.9"), now_));
}

TEST_F(LoginThrottleTest, ManyAddressesKeepTheNewestPausesAndABoundedTable) {
  for (std::size_t i = 0; i < 3 * LoginThrottle::kMaxAddresses; ++i) {
    Fail(Ipv4Address(static_cast<uint32_t>(0x0A000000 + i)), LoginThrottle::kFreeFailures);
    now_ += milliseconds(1);
  }
  const Ipv4Address newest(static_cast<uint32_t>(0x0A000000 + 3 * LoginThrottle::kMaxAddresses - 1));
  EXPECT_FALSE(throttle_.MayCheck(newest, now_));
}

}  // namespace
