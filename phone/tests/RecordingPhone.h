#pragma once

#include <json/json.h>

#include <mutex>
#include <string>
#include <vector>

#include "phone/link/network/PhoneLink.h"

// A phone at 10.0.0.2 (the PC's side 10.0.0.1) that writes down everything sent to it, addresses
// as text. Its address (text, empty for none) and login state are the test's to set; heartbeat
// refreshes and requests to log in go to `notes` when the test gives one.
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

  Ipv4Address ClientIp() const override { return Ipv4Address::Parse(phoneIp).value_or(Ipv4Address()); }
  Ipv4Address LocalIp() const override { return Ipv4Address::Parse("10.0.0.1").value(); }
  bool IsClientConnected() const override { return connected; }
  bool SendJson(Ipv4Address d, const std::string& j, Ipv4Address l) override { return Record("sync", d, j, l); }
  bool AsyncSendJson(Ipv4Address d, const std::string& j, Ipv4Address l) override { return Record("async", d, j, l); }
  bool SendUdpBytes(Ipv4Address d, const uint8_t* b, uint16_t n, Ipv4Address l) override {
    std::lock_guard<std::mutex> lock(mutex);
    sent.push_back({"udp", d.ToString(), l.ToString(), Json::Value(), std::vector<uint8_t>(b, b + n)});
    return true;
  }
  void UpdateLastBeat() override { Note("beat"); }
  void ReplyNotConnected(Ipv4Address peer, Ipv4Address local) override {
    Note("not-connected " + peer.ToString() + " " + local.ToString());
  }

  bool Record(const char* how, Ipv4Address d, const std::string& text, Ipv4Address l) {
    Json::Value value;
    Json::Reader().parse(text, value);
    std::lock_guard<std::mutex> lock(mutex);
    sent.push_back({how, d.ToString(), l.ToString(), value, {}});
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
