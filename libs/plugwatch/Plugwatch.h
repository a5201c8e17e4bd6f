#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
struct DeviceBroadcast;
class DeviceNotifier;
}  // namespace platform

// Called with the device-interface path in UTF-8, e.g.
// \\?\USB#VID_046D&PID_C52B#4C5300012307#{a5dcbf10-6530-11d2-901f-00c04fb951ed}
using OnDeviceChangeCB = std::function<void(const std::string&)>;

// Reports the arrival and removal of devices to registered callbacks. Process-wide, static
// members only. Callers register from any thread; the first registration starts the library's
// notification thread, which calls the callbacks one after the other on itself. A callback must
// not block for long.
class Plugwatch {
 public:
  // 0 registered; -10009 device notifications could not be set up; -10010 the notification thread
  // was not ready in time (a later registration may succeed). The callback is kept only on 0.
  static int AddDeviceInsertCallBack(OnDeviceChangeCB callback);
  static int AddDeviceRemoveCallBack(OnDeviceChangeCB callback);

 private:
  static int AddCallBack(std::vector<OnDeviceChangeCB>& callbacks, OnDeviceChangeCB callback);
  // Starts the notification thread unless one runs or is starting.
  static void Init();
  // Waits for the notification thread: 0, -10009 or -10010.
  static int IsInitCompleted();
  // Body of the notification thread.
  static void InitWindowClass();
  static void MessagePump(platform::DeviceNotifier& notifier);
  static void WinProcCallback(const platform::DeviceBroadcast& broadcast);

  // Never destroyed, so that the detached thread may still dispatch while the process exits.
  // The lists and flags are guarded by m_Mutex.
  static std::vector<OnDeviceChangeCB>& m_OnDeviceInsertCallBackVec;
  static std::vector<OnDeviceChangeCB>& m_OnDeviceRemoveCallBackVec;
  static std::mutex& m_Mutex;
  static std::mutex& m_RegisterMutex;  // registrations take turns on it
  static std::condition_variable& m_StateChanged;
  static bool m_IsThreadStarted;  // a notification thread is starting or running
  static bool m_IsRunning;        // it listens for device changes
  static bool m_IsRegisterError;  // setting up device notifications failed once; stays set
};
