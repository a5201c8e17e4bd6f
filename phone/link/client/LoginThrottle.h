#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <unordered_map>

#include "core/net/Ipv4Address.h"

// Slows password guessing, address by address: after kFreeFailures wrong passwords in a row from
// one address, its logins are refused without being checked for a pause that doubles with every
// further wrong password (1 s, 2 s, 4 s ... at most kMaxPause). Logins during a pause do not
// lengthen it, so the right password works again as soon as it is over; a right password clears
// the address. At most kMaxAddresses addresses are kept. Any thread may call it.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kFreeFailures = 10;
  static constexpr std::chrono::milliseconds kFirstPause{1000};
  static constexpr std::chrono::milliseconds kMaxPause{60000};
  static constexpr std::size_t kMaxAddresses = 1024;

  // The first pause of every throttle from now on; a test lengthens it so that a burst of guesses
  // surely ends inside it on a busy machine.
  static void SetFirstPauseForTesting(std::chrono::milliseconds pause);

  // False while `address` is paused: the login is then answered as a wrong password unchecked.
  bool MayCheck(Ipv4Address address, Clock::time_point now = Clock::now());
  // A wrong password from `address`; returns the pause it starts (zero while guesses are free).
  std::chrono::milliseconds RecordFailure(Ipv4Address address, Clock::time_point now = Clock::now());
  void RecordSuccess(Ipv4Address address);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point pausedUntil{};
  };

  // Makes room for one more address: paused-out entries first, else the one whose pause ends first.
  void MakeRoom(Clock::time_point now);

  static std::atomic<std::chrono::milliseconds::rep> firstPauseMs_;

  std::mutex mutex_;
  std::unordered_map<Ipv4Address, Entry> entries_;
};
