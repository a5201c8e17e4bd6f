#pragma once

#include <json/json.h>

#include <mutex>
#include <string>
#include <vector>

#include "phone/network/PhoneLink.h"

// A phone at 10.0.0.2 (the PC's side 10.0.0.1) that writes down everything sent to it. Its
// address and login state are the test's to set; heartbeat refreshes and requests to log in go to
// `notes` when the test gives one.
class RecordingPhone : public PhoneLink {
 public:
  struct Sent {
    std::string how;  // "sync", "async" or "udp"
    std::string destination;
    std::string local;
    Json::Value json;
    std::vector<uint8_t> bytes;
  };

  PhoneLink& Make() { return *this; }

  std::string ClientIp() const override { return phoneIp; }
  std::string LocalIp() const override { return "10.0.0.1"; }
  bool IsClientConnected() const override { return connected; }
  bool SendJson(const std::string& d, const std::string& j, const std::string& l) override {
    return Record("sync", d, j, l);
  }
  bool AsyncSendJson(const std::string& d, const std::string& j, const std::string& l) override {
    return Record("async", d, j, l);
  }
  bool SendUdpBytes(const std::string& d, const uint8_t* b, uint16_t n, const std::string& l) override {
    std::lock_guard<std::mutex> lock(mutex);
    sent.push_back({"udp", d, l, Json::Value(), std::vector<uint8_t>(b, b + n)});
    return true;
  }
  void UpdateLastBeat() override { Note("beat"); }
  void ReplyNotConnected(const std::string& peer, const std::string& local) override {
    Note("not-connected " + peer + " " + local);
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

  std::string phoneIp = "10.0.0.2";
  bool connected = true;
  std::vector<std::string>* notes = nullptr;
  std::mutex mutex;
  std::vector<Sent> sent;

 private:
  void Note(const std::string& text) {
    if (notes != nullptr) {
      notes->push_back(text);
    }
  }
};
