#pragma once

#include <json/json.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/airplay/libairplay.h"

namespace airplaylib {

// What the library does for each operation of the sender: it calls the program back as a phone's
// AirPlay session would, and keeps what the tests ask for (configuration, the program's calls).
// Connection threads call Run; the program's threads call Record. Thread-safe: one operation at
// a time runs the program's callbacks.
class SenderOperations {
 public:
  struct Callbacks {
    airplay_create_service_fn create = nullptr;
    airplay_destroy_service_fn destroy = nullptr;
    airplay_publish_fn publish = nullptr;
    airplay_remove_fn remove = nullptr;
  };

  SenderOperations(const AirPlayServerConfig& config, const Callbacks& callbacks, int value0, int value1, int value2);

  // The reply to one frame. False (and `error` set) for an operation the library does not know or
  // a header it cannot read; the connection is then closed.
  bool Run(const Json::Value& header, const std::vector<uint8_t>& payload, Json::Value& reply, std::string& error);

  // One call of the program, e.g. "start" or "close_connection A".
  void Record(const std::string& call);

 private:
  struct Service {
    AirPlayServiceDescriptor* descriptor = nullptr;
    std::string name;
    bool live = false;
  };

  Json::Value Info() const;
  Json::Value Publish(const Json::Value& header);
  Json::Value Create(const Json::Value& header);
  // The live service a header names by "handle" or, else, by "name" (the newest); null if none.
  AirPlayServiceDescriptor* Find(const Json::Value& header, size_t* index);
  Json::Value Mirror(const std::string& op, const Json::Value& header, const std::vector<uint8_t>& payload);
  Json::Value Audio(const std::string& op, const Json::Value& header, const std::vector<uint8_t>& payload);
  Json::Value Playback(const std::string& op, const Json::Value& header);

  const Callbacks callbacks_;
  unsigned char deviceId_[6];
  unsigned char edid_[256];
  const std::string name_;
  const std::string uuid_;
  const int values_[3];

  std::mutex runMutex_;
  std::vector<Service> services_;

  mutable std::mutex callsMutex_;
  std::vector<std::string> calls_;
};

// The logger the program set, for every part of the library.
struct LibraryLog {
  static void Set(int level, airplay_log_fn logger);
  static int Level();
  // Hands the text to the program's logger, if any.
  static void Write(unsigned level, const char* text);
};

}  // namespace airplaylib
