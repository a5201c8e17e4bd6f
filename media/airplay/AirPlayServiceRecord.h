#pragma once

#include <string>

#include "platform/airplay/libairplay.h"

// One service the AirPlay library publishes ("__service_airplay__" or "__service_airtunes__").
struct AirPlayServiceRecord {
  std::string key;
  std::string second;
  std::string name;
  // The TXT items as a styled JSON object, members in key order ("null" without items).
  std::string txt;
  int port = 0;

  static std::string TxtText(const AirPlayTxtItem* items, int count);
};
