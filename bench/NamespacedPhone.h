#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

// A phone on a network of its own, as on the classroom's network: a child process in a network
// namespace of its own, linked to the benchmark's by a veth pair (the PC 10.77.0.1, the phone
// 10.77.0.2), so that the PC's answers to its port 7991 reach the phone and not the PC's own port.
// The benchmark's process must be root in its network namespace (the veth pair and the child's
// namespace). Made before any thread starts: the child is forked.
class NamespacedPhone {
 public:
  static constexpr char kPcAddress[] = "10.77.0.1";

  NamespacedPhone();
  ~NamespacedPhone();
  NamespacedPhone(const NamespacedPhone&) = delete;
  NamespacedPhone& operator=(const NamespacedPhone&) = delete;

  // Whether the phone's network is up; else `Error` says why.
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  // Begins a login to the PC at 10.77.0.1:7991 as a phone that knows it, trying to connect again
  // while the port refuses, and waits for the PC's answer (act 1, cmd 22) on the phone's own port
  // 7991, for at most `bound`.
  void BeginLogIn(std::chrono::steady_clock::time_point since, std::chrono::milliseconds bound);
  // The milliseconds from `since` until the login's answer came; negative when none came.
  double LogInMs();

 private:
  bool LinkNetworks();

  pid_t child_ = 0;
  int control_ = -1;
  std::string error_;
};
