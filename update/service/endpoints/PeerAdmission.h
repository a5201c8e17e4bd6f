#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// How many connections a loopback endpoint keeps, by the user each was accepted from: at most
// `perUser` of one user, and at most `usersInAll` of all users together. Root and the service's own
// user are not bounded here (nor counted), so whatever other users hold, root is served, and a
// single user holds at most `perUser` of the places the others share. The user of the active local
// session (at the PC's own screen, platform::ActiveSession) is not held to `usersInAll` either: users
// in the background, or logged in from elsewhere, cannot take the teacher's places. Any thread.
class PeerAdmission {
 public:
  static constexpr int kPerUser = 8;
  static constexpr int kUsersInAll = 64;

  // The user of the active local session, (uid_t)-1 when none.
  using ScreenUser = std::function<uid_t()>;

  // `screenUser`: logind's active session (platform::ActiveSession) unless a test gives another.
  explicit PeerAdmission(int perUser = kPerUser, int usersInAll = kUsersInAll, ScreenUser screenUser = ScreenUser());

  // Takes a place for a connection of `user`; false, with the bound it would pass in `why`.
  bool Admit(uid_t user, std::string& why);
  // Gives back the place of a connection Admit took.
  void Release(uid_t user);

 private:
  static bool Privileged(uid_t user);
  // The user of the active local session, asked at most every kSessionRecheck; the caller holds
  // mutex_.
  bool AtTheScreen(uid_t user);

  static constexpr std::chrono::milliseconds kSessionRecheck{500};

  const int perUser_;
  const int usersInAll_;
  const ScreenUser screenUser_;
  std::chrono::steady_clock::time_point asked_{};
  bool askedOnce_ = false;
  uid_t atTheScreen_ = static_cast<uid_t>(-1);
  std::mutex mutex_;
  std::map<uid_t, int> held_;
  int usersHeld_ = 0;
};
