#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>

// How many connections a loopback endpoint keeps, by the user each was accepted from: at most
// `perUser` of one user, and at most `usersInAll` of all users together. Root and the service's own
// user are not bounded here (nor counted), so whatever other users hold, root is served, and a
// single user holds at most `perUser` of the places the others share. Any thread.
class PeerAdmission {
 public:
  static constexpr int kPerUser = 8;
  static constexpr int kUsersInAll = 64;

  explicit PeerAdmission(int perUser = kPerUser, int usersInAll = kUsersInAll)
      : perUser_(perUser), usersInAll_(usersInAll) {}

  // Takes a place for a connection of `user`; false, with the bound it would pass in `why`.
  bool Admit(uid_t user, std::string& why);
  // Gives back the place of a connection Admit took.
  void Release(uid_t user);

 private:
  static bool Privileged(uid_t user);

  const int perUser_;
  const int usersInAll_;
  std::mutex mutex_;
  std::map<uid_t, int> held_;
  int usersHeld_ = 0;
};
