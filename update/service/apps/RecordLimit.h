#pragma once

#include <sys/types.h>

#include <string>

// How many application records local users may make. Each costs root's disk and a cloud query in
// every daily pass, and any user with a session can ask about any key: without a bound, a student
// fills the disk with records and the pass with their queries. So a user makes at most kPerUser
// records and users together at most kUsersInAll; root's are not counted, and the user at the PC's
// own screen is not held to kUsersInAll: users in the background cannot take the teacher's places.
// Records of accounts that are gone free their places at the daily pass (RecordOwner). Any thread.
class RecordLimit {
 public:
  static constexpr int kPerUser = 5;
  static constexpr int kUsersInAll = 64;

  // Makes the missing record `configFile` the record of `user` (Owner.RegisteredBy) when the user
  // may have another; true as well when the record exists by now (its owner decides what happens to
  // it). False, with the bound that refused it in `why`, when nothing was made. `atTheScreen`: the
  // user is that of the active local session.
  static bool Claim(const std::string& configFile, uid_t user, bool atTheScreen, std::string& why);
};
