#include <glog/logging.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "libs/plugwatch/Plugwatch.h"
#include "platform/devnotify/DeviceNotifier.h"

using platform::DeviceEvent;
using platform::DeviceNotifier;

namespace {

using Call = std::pair<std::string, std::string>;  // callback name, path

// Collects callback calls made on the notification thread. Plugwatch keeps every callback until
// the process ends, so a callback holds the recorder's state rather than the recorder, which ends
// with its test.
class Recorder {
 public:
  OnDeviceChangeCB Callback(const std::string& name) {
    return [state = state_, name](const std::string& path) {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->calls.emplace_back(name, path);
      state->changed.notify_all();
    };
  }

  // The calls once there are at least `count` of them (or after a generous time-out).
  std::vector<Call> WaitFor(std::size_t count) {
    return WaitUntil([&](const std::vector<Call>& calls) { return calls.size() >= count; });
  }

  // The calls once one of them had `path` (or after a generous time-out).
  std::vector<Call> WaitForPath(const std::string& path) {
    return WaitUntil([&](const std::vector<Call>& calls) {
      return std::any_of(calls.begin(), calls.end(), [&](const Call& call) { return call.second == path; });
    });
  }

 private:
  template <typename Done>
  std::vector<Call> WaitUntil(Done done) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::seconds(20), [&] { return done(state_->calls); });
    return state_->calls;
  }

  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

DeviceEvent UsbDevice(const char* action, const char* serial) {
  return {action, {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", "/devices/pci0000:00/usb1/1-2"},
                   {"PRODUCT", "2bdf/28a/100"}, {"ID_SERIAL_SHORT", serial}}};
}

std::string UsbPath(const char* serial) {
  return std::string(R"(\\?\USB#VID_2BDF&PID_028A#)") + serial + "#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
}

int NotificationThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "Plugwatch") ++count;
  }
  return count;
}

void WarmUp() { LOG(INFO) << "descriptors " << 0; }

}  // namespace

TEST(PlugwatchTest, ArrivalAndRemovalReachCallbacksInOrderWithOnePath) {
  Recorder recorder;
  EXPECT_EQ(Plugwatch::AddDeviceInsertCallBack(recorder.Callback("insert 1")), 0);
  EXPECT_EQ(Plugwatch::AddDeviceRemoveCallBack(recorder.Callback("remove")), 0);
  EXPECT_EQ(Plugwatch::AddDeviceInsertCallBack(recorder.Callback("insert 2")), 0);

  DeviceNotifier::Inject(UsbDevice("add", "SN0001"));
  DeviceNotifier::Inject(UsbDevice("remove", "SN0001"));

  const std::string path = UsbPath("SN0001");
  const std::vector<Call> expected = {{"insert 1", path}, {"insert 2", path}, {"remove", path}};
  EXPECT_EQ(recorder.WaitFor(3), expected);
}

TEST(PlugwatchTest, EventWithoutDeviceInterfaceCallsNoCallback) {
  Recorder recorder;
  ASSERT_EQ(Plugwatch::AddDeviceInsertCallBack(recorder.Callback("insert")), 0);
  ASSERT_EQ(Plugwatch::AddDeviceRemoveCallBack(recorder.Callback("remove")), 0);

  DeviceNotifier::Inject({"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_interface"},
                                  {"DEVPATH", "/devices/usb1/1-3/1-3:1.0"}, {"PRODUCT", "781/5567/100"},
                                  {"INTERFACE", "8/6/80"}}});
  DeviceNotifier::Inject({"remove", {{"SUBSYSTEM", "block"}, {"DEVPATH", "/devices/virtual/block/loop0"}}});
  DeviceNotifier::Inject(UsbDevice("change", "SN0002"));
  // Events are handled in order, so once this one is seen the ones above have been passed over.
  DeviceNotifier::Inject(UsbDevice("add", "SN0002"));

  const std::vector<Call> expected = {{"insert", UsbPath("SN0002")}};
  EXPECT_EQ(recorder.WaitFor(1), expected);
}

TEST(PlugwatchTest, EmptyCallbackIsSkipped) {
  Recorder recorder;
  ASSERT_EQ(Plugwatch::AddDeviceInsertCallBack(OnDeviceChangeCB()), 0);
  ASSERT_EQ(Plugwatch::AddDeviceInsertCallBack(recorder.Callback("insert")), 0);

  DeviceNotifier::Inject(UsbDevice("add", "SN0003"));

  const std::vector<Call> expected = {{"insert", UsbPath("SN0003")}};
  EXPECT_EQ(recorder.WaitFor(1), expected);
}

// Simultaneous first registrations must not start a second thread, which would deliver
// every event twice.
TEST(PlugwatchTest, ConcurrentFirstRegistrationsStartOneThread) {
  Recorder recorder;
  std::vector<std::thread> registrars;
  std::vector<int> results(4, 1);
  for (int i = 0; i < 4; ++i) {
    registrars.emplace_back([&, i] {
      results[i] = Plugwatch::AddDeviceInsertCallBack(recorder.Callback("insert " + std::to_string(i)));
    });
  }
  for (auto& t : registrars) t.join();
  EXPECT_EQ(results, std::vector<int>(4, 0));
  EXPECT_EQ(NotificationThreads(), 1);

  DeviceNotifier::Inject(UsbDevice("add", "SN0004"));
  EXPECT_EQ(recorder.WaitFor(4).size(), 4u);
}

namespace {

// With no descriptor left the thread cannot listen: the registration fails and keeps nothing;
// once descriptors are back a later registration starts a new thread and succeeds. Only the first
// registration of a process starts the thread, so the case runs in a fresh copy of the test program.
void FailedSetupThenRecovery() {
  // UBSan's dynamic type check needs a pipe for a type it has not seen yet; let it see the
  // thread state, the log stream and the recorder's shared state while descriptors are still free.
  std::thread(&WarmUp).join();
  Recorder recorder;
  recorder.Callback("warm-up");
  rlimit saved{};
  EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> fillers;
  while (fillers.size() < 256) {
    const int fd = dup(STDERR_FILENO);
    if (fd < 0) break;
    fillers.push_back(fd);
  }

  const int failed = Plugwatch::AddDeviceInsertCallBack(recorder.Callback("rejected"));

  for (int fd : fillers) close(fd);
  EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(failed, -10009);

  int result = -1;
  for (int attempt = 0; attempt < 10 && result != 0; ++attempt) {
    result = Plugwatch::AddDeviceInsertCallBack(recorder.Callback("accepted"));
    EXPECT_TRUE(result == 0 || result == -10009) << result;
  }
  EXPECT_EQ(result, 0);

  DeviceNotifier::Inject(UsbDevice("add", "SN0005"));
  for (const Call& call : recorder.WaitFor(1)) EXPECT_EQ(call.first, "accepted");
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace

TEST(PlugwatchTest, FailedSetupRejectsRegistrationUntilThreadRuns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FailedSetupThenRecovery(), ::testing::ExitedWithCode(0), "");
}

namespace {

// Devices keep arriving while the process makes its first registration, as at the main program's
// start. Every arrival from the first one the callback sees on is passed to it, and so is one that
// comes right after the registration returned, before any other registration. Only the first
// registration of a process starts the thread, so the case runs in a fresh copy of the test program.
void ArrivalsDuringFirstRegistration() {
  Recorder recorder;
  std::atomic<bool> stop{false};
  std::atomic<int> injected{0};
  std::thread injector([&] {
    for (int i = 0; !stop; ++i) {
      DeviceNotifier::Inject(UsbDevice("add", ("SN" + std::to_string(100000 + i)).c_str()));
      injected = i + 1;
      std::this_thread::yield();
    }
  });
  while (injected < 20) std::this_thread::yield();

  const int result = Plugwatch::AddDeviceInsertCallBack(recorder.Callback("insert"));
  stop = true;
  injector.join();
  const int last = injected;
  DeviceNotifier::Inject(UsbDevice("add", "SN-AFTER"));
  const int remove = Plugwatch::AddDeviceRemoveCallBack(recorder.Callback("remove"));

  EXPECT_EQ(result, 0);
  EXPECT_EQ(remove, 0);
  const std::vector<Call> calls = recorder.WaitForPath(UsbPath("SN-AFTER"));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), Call("insert", UsbPath("SN-AFTER")));
  // Each call's serial number continues the one before, up to the injector's last.
  int expected = -1;
  for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
    const std::string& path = calls[i].second;
    const int serial = std::stoi(path.substr(path.find("#SN") + 3, 6)) - 100000;
    if (expected >= 0) {
      EXPECT_EQ(serial, expected) << path;
    }
    expected = serial + 1;
  }
  if (expected >= 0) {
    EXPECT_EQ(expected, last);
  }
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace

TEST(PlugwatchTest, ArrivalsDuringTheFirstRegistrationReachTheCallback) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ArrivalsDuringFirstRegistration(), ::testing::ExitedWithCode(0), "");
}
