#pragma once

#include "platform/airplay/libairplay.h"

// The AirPlay library's publisher pair: the services it would announce on the network reach the
// controller, which tells the phone. Library threads call it.
struct AirPlayPublisher {
  static int publishService(const char* key, const char* second, const char* name, const AirPlayTxtItem* items,
                            int count, int port);
  static int removeService(const char* key);
};
