#pragma once

#include <json/json.h>

#include <mutex>
#include <string>
#include <vector>

#include "phone/commands/PhoneReplies.h"

// A phone at 10.0.0.2 (the PC's side 10.0.0.1) that writes down everything sent to it.
struct RecordingPhone {
  struct Sent {
    std::string how;  // "sync", "async" or "udp"
    std::string destination;
    std::string local;
    Json::Value json;
    std::vector<uint8_t> bytes;
  };

  PhoneReplies Make() {
    PhoneReplies r;
    r.clientIp = [] { return std::string("10.0.0.2"); };
    r.localIp = [] { return std::string("10.0.0.1"); };
    r.sendJson = [this](const std::string& d, const std::string& j, const std::string& l) {
      return Record("sync", d, j, l);
    };
    r.asyncSendJson = [this](const std::string& d, const std::string& j, const std::string& l) {
      return Record("async", d, j, l);
    };
    r.sendUdpBytes = [this](const std::string& d, const uint8_t* b, uint16_t n, const std::string& l) {
      std::lock_guard<std::mutex> lock(mutex);
      sent.push_back({"udp", d, l, Json::Value(), std::vector<uint8_t>(b, b + n)});
      return true;
    };
    return r;
  }

  bool Record(const char* how, const std::string& d, const std::string& text, const std::string& l) {
    Json::Value value;
    Json::Reader().parse(text, value);
    std::lock_guard<std::mutex> lock(mutex);
    sent.push_back({how, d, l, value, {}});
    return true;
  }

  std::vector<Sent> Take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Sent> out;
    out.swap(sent);
    return out;
  }

  std::mutex mutex;
  std::vector<Sent> sent;
};
