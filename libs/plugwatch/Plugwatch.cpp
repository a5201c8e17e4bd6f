#include "libs/plugwatch/Plugwatch.h"

#include <pthread.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "platform/devnotify/DeviceBroadcast.h"
#include "platform/devnotify/DeviceNotifier.h"
#include "platform/log/Log.h"

using platform::DeviceBroadcast;

namespace {

constexpr int kRegisterError = -10009;
constexpr int kNotReady = -10010;
constexpr auto kStartTimeout = std::chrono::seconds(1);

}  // namespace

std::vector<OnDeviceChangeCB>& Plugwatch::m_OnDeviceInsertCallBackVec = *new std::vector<OnDeviceChangeCB>;
std::vector<OnDeviceChangeCB>& Plugwatch::m_OnDeviceRemoveCallBackVec = *new std::vector<OnDeviceChangeCB>;
std::mutex& Plugwatch::m_Mutex = *new std::mutex;
std::mutex& Plugwatch::m_RegisterMutex = *new std::mutex;
std::condition_variable& Plugwatch::m_StateChanged = *new std::condition_variable;
bool Plugwatch::m_IsThreadStarted = false;
bool Plugwatch::m_IsRunning = false;
bool Plugwatch::m_IsRegisterError = false;

int Plugwatch::AddDeviceInsertCallBack(OnDeviceChangeCB callback) {
  return AddCallBack(m_OnDeviceInsertCallBackVec, std::move(callback));
}

int Plugwatch::AddDeviceRemoveCallBack(OnDeviceChangeCB callback) {
  return AddCallBack(m_OnDeviceRemoveCallBackVec, std::move(callback));
}

// The callback is in its list before the notification thread can listen, so that no device that
// arrives while the registration waits for the thread passes unseen; it is taken out again when
// the thread does not come up. Registrations take turns, so the callback is still where it was put
// when it has to go. Registering makes no pause of its own: the main program registers on its way
// to opening the phone's port.
int Plugwatch::AddCallBack(std::vector<OnDeviceChangeCB>& callbacks, OnDeviceChangeCB callback) {
  std::lock_guard<std::mutex> turn(m_RegisterMutex);
  std::size_t position = 0;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    position = callbacks.size();
    callbacks.push_back(std::move(callback));
  }
  Init();
  const int result = IsInitCompleted();
  if (result != 0) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    callbacks.erase(callbacks.begin() + static_cast<std::ptrdiff_t>(position));
  }
  return result;
}

void Plugwatch::Init() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_IsThreadStarted) return;
  try {
    std::thread(&Plugwatch::InitWindowClass).detach();
    m_IsThreadStarted = true;
  } catch (const std::system_error& e) {
    CLOG(ERROR) << "notification thread could not be started: " << e.what();
  }
}

// Waits for the outcome of the thread that runs or is starting, not for the error a thread before
// it left behind: with no pause between them, a registration that retries after a failure would
// otherwise always find the old error.
int Plugwatch::IsInitCompleted() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_StateChanged.wait_for(lock, kStartTimeout, [] { return m_IsRunning || !m_IsThreadStarted; });
  if (m_IsRunning) return 0;
  return m_IsRegisterError ? kRegisterError : kNotReady;
}

void Plugwatch::InitWindowClass() {
  pthread_setname_np(pthread_self(), "Plugwatch");
  platform::DeviceNotifier notifier;
  const bool opened = notifier.Open();
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (opened) {
      m_IsRunning = true;
    } else {
      m_IsRegisterError = true;
      m_IsThreadStarted = false;
    }
  }
  m_StateChanged.notify_all();
  if (!opened) {
    CLOG(ERROR) << "register device notification error";
    return;
  }
  CLOG(INFO) << "Plugwatch Init success !";
  MessagePump(notifier);
}

void Plugwatch::MessagePump(platform::DeviceNotifier& notifier) {
  DeviceBroadcast broadcast;
  while (notifier.Next(broadcast)) {
    WinProcCallback(broadcast);
  }
  CLOG(ERROR) << "Plugwatch Thread exit";
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_IsRunning = false;
    m_IsThreadStarted = false;
  }
  m_StateChanged.notify_all();
}

void Plugwatch::WinProcCallback(const DeviceBroadcast& broadcast) {
  const bool arrival = broadcast.event == DeviceBroadcast::kDeviceArrival;
  if (!arrival && broadcast.event != DeviceBroadcast::kDeviceRemoveComplete) return;
  if (broadcast.deviceType != DeviceBroadcast::kDevTypeDeviceInterface) {
    CLOG(INFO) << "dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE, ignored";
    return;
  }

  // A copy, so that a registration during the dispatch neither waits for the callbacks nor
  // changes the list under them.
  std::vector<OnDeviceChangeCB> callbacks;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    callbacks = arrival ? m_OnDeviceInsertCallBackVec : m_OnDeviceRemoveCallBackVec;
  }
  for (const OnDeviceChangeCB& callback : callbacks) {
    if (!callback) {
      CLOG(WARNING) << (arrival ? "m_OnDeviceInsertCallBackVec" : "m_OnDeviceRemoveCallBackVec")
                    << " holds an empty callback";
      continue;
    }
    callback(broadcast.interfacePath);
  }
}
