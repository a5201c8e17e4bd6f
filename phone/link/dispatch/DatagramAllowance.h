#pragma once

#include <chrono>
#include <functional>

// How much of a thread's time the commands of datagrams may take: a budget of `perSecond` in every
// second, of which each command is charged what it took, at least `least`, so that cheap commands
// are bounded in number too. A command may begin while some budget is left; one that runs long
// spends the budget of the seconds after it. The budget never holds more than one second's worth.
// Used by one thread.
class DatagramAllowance {
 public:
  using Clock = std::chrono::steady_clock;
  // Where its users take the time from: the steady clock, or a test's that stands still.
  using Now = std::function<Clock::time_point()>;

  DatagramAllowance(Clock::duration perSecond, Clock::duration least);

  // Whether a datagram's command may begin at `now`.
  bool Allows(Clock::time_point now);
  // Charges a command that took `took`, ending at `now`.
  void Charge(Clock::duration took, Clock::time_point now);

 private:
  void Refill(Clock::time_point now);

  const Clock::duration perSecond_;
  const Clock::duration least_;
  Clock::duration left_;
  bool started_ = false;
  Clock::time_point refilled_;
};
