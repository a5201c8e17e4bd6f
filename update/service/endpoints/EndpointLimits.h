#pragma once

#include <chrono>
#include <cstddef>

#include "update/service/endpoints/PeerAdmission.h"

// What a loopback endpoint of the service keeps of its peers, so that no local user can hold it:
// connections by user (PeerAdmission), how long one may stay idle or leave a greeting, frame or
// package unfinished, and how many bytes of answers its peer may leave unread before the endpoint
// stops reading from it. The idle time is longer than the update client library waits for an
// answer (100 s), so a waiting request is never cut off.
struct EndpointLimits {
  std::chrono::seconds idle{120};
  std::chrono::seconds unfinished{30};
  int perUser = PeerAdmission::kPerUser;
  int usersInAll = PeerAdmission::kUsersInAll;
  size_t unsentBound = 64 * 1024;
};
