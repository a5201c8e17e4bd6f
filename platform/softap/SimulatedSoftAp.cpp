#include "platform/softap/SimulatedSoftAp.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/log/Log.h"
#include "platform/softap/SoftApLibrary.h"

namespace platform {
namespace {

constexpr auto kTriggerPoll = std::chrono::milliseconds(50);

// The scripted result of `name`: the last "<name>=<code>" line, else 0.
int ScriptedResult(const std::string& folder, const std::string& name) {
  std::ifstream results(folder + "/results");
  int result = 0;
  std::string line;
  while (std::getline(results, line)) {
    if (line.compare(0, name.size() + 1, name + "=") == 0) {
      try {
        result = std::stoi(line.substr(name.size() + 1));
      } catch (const std::exception&) {
        CLOG(WARNING) << "unreadable result line: " << line;
      }
    }
  }
  return result;
}

}  // namespace

SimulatedSoftAp::SimulatedSoftAp(std::string folder) : folder_(std::move(folder)) {}

SimulatedSoftAp::~SimulatedSoftAp() { EndTriggerThread(); }

int SimulatedSoftAp::Init(const std::string& logFolder) {
  const int result = Call("Init", logFolder);
  EndTriggerThread();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = false;
  }
  trigger_ = std::thread(&SimulatedSoftAp::WatchTrigger, this);
  return result;
}

int SimulatedSoftAp::EnableDHCPServer() { return Call("EnableDHCPServer"); }

int SimulatedSoftAp::EnableICS() { return Call("EnableICS"); }

int SimulatedSoftAp::DisableICS() { return Call("DisableICS"); }

int SimulatedSoftAp::Run(const std::string& ssid, const std::string& password) {
  return Call("Run", ssid + "\t" + std::to_string(password.size()));
}

int SimulatedSoftAp::Stop() { return Call("Stop"); }

int SimulatedSoftAp::UnInit() {
  EndTriggerThread();
  return Call("UnInit");
}

int SimulatedSoftAp::Call(const std::string& name, const std::string& arguments) {
  std::ofstream(folder_ + "/calls", std::ios::app) << name << (arguments.empty() ? "" : "\t") << arguments << "\n";
  return ScriptedResult(folder_, name);
}

void SimulatedSoftAp::WatchTrigger() {
  const std::string trigger = folder_ + "/stop";
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, kTriggerPoll, [this] { return ending_; })) {
    std::error_code error;
    if (std::filesystem::remove(trigger, error)) {
      lock.unlock();
      SoftApLibrary::ReportStopped();
      lock.lock();
    }
  }
}

void SimulatedSoftAp::EndTriggerThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  if (trigger_.joinable()) {
    trigger_.join();
  }
}

}  // namespace platform
