#pragma once

#include <gtest/gtest.h>
#include <json/json.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/text/TextCodec.h"

// The phone at 127.0.0.1 is logged in with guid "phone-guid"; every JSON message to it is recorded.
// Each test removes the receive folder when it ends, so the next one starts without it.
class FileLinkFixture : public ::testing::Test {
 protected:
  static constexpr const char* kPhoneIp = "127.0.0.1";
  static constexpr const char* kGuid = "phone-guid";

  struct Sent {
    std::string destination;
    std::string local;
    Json::Value json;
  };

  // The phone as the file code sees it: the fixture's address, and every message recorded.
  class Link : public PhoneLink {
   public:
    explicit Link(FileLinkFixture& fixture) : fixture_(fixture) {}
    Ipv4Address ClientIp() const override {
      std::lock_guard<std::mutex> lock(fixture_.mutex_);
      return Ipv4Address::Parse(fixture_.clientIp_).value_or(Ipv4Address());
    }
    Ipv4Address LocalIp() const override { return Ipv4Address::Parse(kPhoneIp).value(); }
    bool IsClientConnected() const override { return !ClientIp().IsUnspecified(); }
    bool SendJson(Ipv4Address destination, const std::string& text, Ipv4Address local) override {
      Json::Value value;
      Json::Reader().parse(text, value);
      std::lock_guard<std::mutex> lock(fixture_.mutex_);
      fixture_.sent_.push_back({destination.ToString(), local.ToString(), value});
      fixture_.changed_.notify_all();
      return true;
    }
    bool AsyncSendJson(Ipv4Address destination, const std::string& text, Ipv4Address local) override {
      return SendJson(destination, text, local);
    }
    bool SendUdpBytes(Ipv4Address, const uint8_t*, uint16_t, Ipv4Address) override { return true; }
    void UpdateLastBeat() override {}
    void ReplyNotConnected(Ipv4Address, Ipv4Address) override {}

   private:
    FileLinkFixture& fixture_;
  };

  void SetUp() override {
    ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
    settings->Init();
    settings->SetClientGuidSource([] { return std::string(kGuid); });
    PhoneFileLink::Use(&link_);
  }

  void TearDown() override {
    PhoneFileLink::Use(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(ReceiveRoot(), ignored);
  }

  void SetClientIp(const std::string& ip) {
    std::lock_guard<std::mutex> lock(mutex_);
    clientIp_ = ip;
  }

  static std::filesystem::path ReceiveRoot() {
    return platform::TextCodec::WideToPath(Singleton<ApplicationSetting>::Instance()->GetReceiveDirectory());
  }

  // The first message (from `from` on) with this act and cmd (and this "uuid", when one is given),
  // waiting up to 20 s for it.
  bool WaitFor(int act, int cmd, Sent& found, std::size_t from = 0, const std::string& uuid = std::string()) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
      for (std::size_t i = from; i < sent_.size(); ++i) {
        if (sent_[i].json["act"].asInt() == act && sent_[i].json["cmd"].asInt() == cmd &&
            (uuid.empty() || sent_[i].json["uuid"].asString() == uuid)) {
          found = sent_[i];
          return true;
        }
      }
      return false;
    });
  }

  std::vector<Sent> SentMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }

  std::size_t SentCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_.size();
  }

  // From the phone's address, in a datagram unless `connection` names one of its TCP connections.
  static ZLJsonPacket Packet(const Json::Value& value, uint64_t connection = CommandPacket::kDatagram) {
    const std::string text = Json::FastWriter().write(value);
    std::vector<uint8_t> bytes{1};
    bytes.insert(bytes.end(), text.begin(), text.end());
    CommandPacket packet(bytes.data(), static_cast<int32_t>(bytes.size()));
    packet.SetConnection(connection);
    packet.SetPeerIp(Ipv4Address::Parse(kPhoneIp).value());
    packet.SetLocalIp(Ipv4Address::Parse("127.0.0.1").value());
    return ZLJsonPacket(value, packet);
  }

  static std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
      c = static_cast<char>(rng());
    }
    return bytes;
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
  }

  static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // True when the peer resets the connection (refuses it) within 10 s, not closes it in order.
  static bool ResetByPeer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) {
      return false;
    }
    char byte;
    return ::recv(fd, &byte, 1, 0) < 0 && errno == ECONNRESET;
  }

  // A port that serves `places` connections at once: that many made by `connect` are served and
  // one more is reset; those served end once silent for the port's idle limit (which the caller has
  // made short).
  static void ExpectPlacesThenIdleEnd(const std::function<int()>& connect, std::size_t places) {
    std::vector<int> held;
    for (std::size_t n = 0; n < places; ++n) {
      held.push_back(connect());
    }
    // Accepted in turn, after those before it.
    const int refused = connect();
    EXPECT_TRUE(ResetByPeer(refused)) << "one past the places was served";
    ::close(refused);
    for (const int fd : held) {
      EXPECT_TRUE(ClosedByPeer(fd)) << "a silent connection stayed";
      ::close(fd);
    }
  }

  // True when the peer closes the connection within 10 s.
  static bool ClosedByPeer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) {
      return false;
    }
    char byte;
    return ::recv(fd, &byte, 1, 0) <= 0;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Sent> sent_;
  std::string clientIp_ = kPhoneIp;
  Link link_{*this};
};
