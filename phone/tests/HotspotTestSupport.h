#pragma once

#include <sched.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/json/JsonTextReader.h"
#include "phone/hotspot/HotspotController.h"
#include "platform/process/Process.h"
#include "tests/support/Hex.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

namespace corvane::test {

inline int RunIp(const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  if (!platform::Process::Start("/usr/sbin/ip", arguments, pid)) {
    return -1;
  }
  int exitCode = -1;
  return platform::Process::Wait(pid, 30000, exitCode) == platform::Process::WaitResult::kExited ? exitCode : -1;
}

// Moves the test (this thread and every thread and child it starts from now on) into a network
// namespace of its own with the loopback interface up, so the product's fixed ports and any
// interface the test adds stay private. False (the test then skips) without root. Threads and
// sockets made before stay where they were: a case whose singletons' threads must share its
// namespace, or that would strand the program's later cases in it, runs in a process of its own
// (CORVANE_CASE_IN_OWN_PROCESS first).
inline bool EnterPrivateNetwork() {
  return ::geteuid() == 0 && ::access("/usr/sbin/ip", X_OK) == 0 && ::unshare(CLONE_NEWNET) == 0 &&
         RunIp({"link", "set", "lo", "up"}) == 0;
}

// A software interface with one IPv4 address (CIDR text) in the private namespace.
inline bool AddInterface(const std::string& name, const std::string& address) {
  if (RunIp({"link", "add", name, "type", "dummy"}) != 0 &&
      RunIp({"link", "add", name, "type", "veth", "peer", "name", name + "p"}) != 0) {
    return false;
  }
  return RunIp({"addr", "add", address, "dev", name}) == 0 && RunIp({"link", "set", name, "up"}) == 0;
}

// Runs the GUI thread's queued calls until `done` holds or `timeout` passed.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  return PollUntil(
      [&done] {
        if (QCoreApplication::instance() != nullptr) {
          QCoreApplication::processEvents();
        }
        return done();
      },
      timeout);
}

// The statuses a controller reported, in order.
class StatusRecorder {
 public:
  explicit StatusRecorder(HotspotController& controller) : controller_(controller) {
    id_ = controller.AddStatusListener([this](HotspotController::HotspotStatus status) {
      std::lock_guard<std::mutex> lock(mutex_);
      statuses_.push_back(status);
    });
  }
  ~StatusRecorder() { controller_.RemoveStatusListener(id_); }

  std::vector<int> Statuses() {
    std::lock_guard<std::mutex> lock(mutex_);
    return statuses_;
  }
  int Count(int status) {
    int count = 0;
    for (int s : Statuses()) {
      count += s == status ? 1 : 0;
    }
    return count;
  }
  // Waits for the `nth` (1-based) report of `status`.
  bool WaitFor(int status, std::chrono::milliseconds timeout = std::chrono::seconds(10), int nth = 1) {
    return WaitUntil([&] { return Count(status) >= nth; }, timeout);
  }

 private:
  HotspotController& controller_;
  int id_ = 0;
  std::mutex mutex_;
  std::vector<int> statuses_;
};

// tests/fakes/elevated_service.py at the service's socket in the test's runtime folder.
class FakeService {
 public:
  explicit FakeService(std::vector<std::string> options)
      : record_(TestRoot() + "/service-" + std::to_string(++count_) + ".jsonl") {
    std::vector<std::string> arguments{FakePeerScript("elevated_service.py"), "--record", record_};
    arguments.insert(arguments.end(), options.begin(), options.end());
    peer_ = std::make_unique<ScriptPeer>(arguments);
    ready_ = peer_->WaitFor("READY").has_value();
  }
  bool Ready() const { return ready_; }

  // The JSON commands received so far (the text after the kind byte 1), oldest first.
  std::vector<std::string> Commands() {
    std::vector<std::string> commands;
    std::ifstream file(record_);
    std::string line;
    while (std::getline(file, line)) {
      const std::size_t start = line.find("\"hex\": \"");
      if (start == std::string::npos) {
        continue;
      }
      const std::string hex = line.substr(start + 8, line.rfind('"') - start - 8);
      std::string bytes;
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      }
      if (!bytes.empty() && bytes[0] == 1) {
        commands.push_back(bytes.substr(1));
      }
    }
    return commands;
  }
  bool WaitForCommands(std::size_t count) {
    return WaitUntil([&] { return Commands().size() >= count; });
  }

 private:
  static inline int count_ = 0;
  std::string record_;
  std::unique_ptr<ScriptPeer> peer_;
  bool ready_ = false;
};

// tests/fakes/fake_mcu.py serving the MCU socket.
class FakeMcu {
 public:
  explicit FakeMcu(const std::string& socketPath) : peer_({FakePeerScript("fake_mcu.py"), socketPath}) {
    ready_ = peer_.WaitFor("READY").has_value();
  }
  bool Ready() const { return ready_; }
  // Sends FB main sub len 0 data (hex) and waits until it left.
  bool Packet(const std::string& main, const std::string& sub, const std::string& dataHex = "") {
    return peer_.Send("packet " + main + " " + sub + " " + dataHex) && peer_.WaitFor("OK").has_value();
  }
  bool Raw(const std::string& hex) { return peer_.Send("raw " + hex) && peer_.WaitFor("OK").has_value(); }
  bool Close() { return peer_.Send("close") && peer_.WaitFor("OK").has_value(); }
  bool WaitConnected(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return peer_.WaitFor("CONNECTED", timeout).has_value();
  }
  bool WaitGone() { return peer_.WaitFor("GONE").has_value(); }
  // Waits for a received packet that starts with `hexPrefix` (e.g. "fb340c").
  bool WaitReceived(const std::string& hexPrefix, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    return WaitUntil([&] { return peer_.WaitFor("RECV " + hexPrefix, std::chrono::milliseconds(20)).has_value(); },
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  }
  // The packets received within `period` that start with `hexPrefix`.
  std::size_t CountReceived(const std::string& hexPrefix, std::chrono::milliseconds period) {
    std::size_t count = 0;
    const auto deadline = std::chrono::steady_clock::now() + period;
    WaitUntil(
        [&] {
          count += peer_.Collect("RECV " + hexPrefix, std::chrono::milliseconds(20)).size();
          return std::chrono::steady_clock::now() >= deadline;
        },
        period + std::chrono::seconds(1));
    return count;
  }

 private:
  ScriptPeer peer_;
  bool ready_ = false;
};

// The JSON of a request or reply text; null when it is not JSON.
inline Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  JsonTextReader::Parse(text, value);
  return value;
}

}  // namespace corvane::test
