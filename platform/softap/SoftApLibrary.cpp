#include "platform/softap/SoftApLibrary.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/log/Log.h"
#include "platform/softap/NetworkManagerSoftAp.h"
#include "platform/softap/SimulatedSoftAp.h"
#include "platform/softap/SoftApCredentials.h"

namespace {

constexpr int kFailed = -1;

std::mutex g_mutex;
platform::SoftApSettings g_settings;
std::unique_ptr<platform::SoftApBackend> g_backend;
bool g_initialised = false;
std::atomic<SoftApStoppedCallback> g_callback{nullptr};

// Under g_mutex.
platform::SoftApBackend& Backend() {
  if (!g_backend) {
    if (g_settings.backend == platform::SoftApSettings::Backend::kSimulation) {
      g_backend = std::make_unique<platform::SimulatedSoftAp>(g_settings.simulationFolder);
    } else {
      g_backend = std::make_unique<platform::NetworkManagerSoftAp>(g_settings.nmcliPath, g_settings.nftPath,
                                                                   g_settings.nmcliTimeoutMs, g_settings.watchPeriodMs);
    }
  }
  return *g_backend;
}

}  // namespace

namespace platform {

void SoftApLibrary::Configure(const SoftApSettings& settings) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_initialised) {
    CLOG(WARNING) << "the library is in use; the new backend waits for CS_AP_UnInit";
  }
  g_settings = settings;
  if (!g_initialised) {
    g_backend.reset();
  }
  CLOG(INFO) << "backend " << (settings.backend == SoftApSettings::Backend::kSimulation ? "simulation" : "NetworkManager");
}

void SoftApLibrary::ReportStopped() {
  CLOG(INFO) << "the soft access point stopped";
  if (const SoftApStoppedCallback callback = g_callback.load()) {
    callback();
  }
}

}  // namespace platform

int CS_AP_Init(std::string logFolder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  CLOG(INFO) << "log folder " << logFolder;
  if (g_initialised) {
    return 0;
  }
  const int result = Backend().Init(logFolder);
  g_initialised = result == 0;
  return result;
}

int CS_AP_RegisterSoftAPCallBack(SoftApStoppedCallback callback) {
  g_callback = callback;
  return 0;
}

int CS_AP_EnableDHCPServer() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Backend().EnableDHCPServer();
}

int CS_AP_EnableICS() {
  std::lock_guard<std::mutex> lock(g_mutex);
  CLOG(INFO) << "sharing on";
  return Backend().EnableICS();
}

int CS_AP_DisableICS() {
  std::lock_guard<std::mutex> lock(g_mutex);
  CLOG(INFO) << "sharing off";
  return Backend().DisableICS();
}

int CS_AP_Run(std::string ssid, std::string password) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_initialised) {
    CLOG(WARNING) << "not initialised";
    return kFailed;
  }
  if (!platform::SoftApCredentials::ValidSsid(ssid) || !platform::SoftApCredentials::ValidPassword(password)) {
    CLOG(WARNING) << "refused: a network name of " << ssid.size() << " bytes and a password of " << password.size()
                  << " characters (1-32 bytes and 8-63 printable ASCII characters needed)";
    return kFailed;
  }
  const int result = Backend().Run(ssid, password);
  CLOG(INFO) << "soft access point \"" << ssid << "\": " << result;
  return result;
}

int CS_AP_Stop() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_initialised) {
    CLOG(WARNING) << "not initialised";
    return kFailed;
  }
  const int result = Backend().Stop();
  CLOG(INFO) << "result " << result;
  return result;
}

int CS_AP_UnInit() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_initialised) {
    return 0;
  }
  g_initialised = false;
  const int result = Backend().UnInit();
  g_backend.reset();
  CLOG(INFO) << "done";
  return result;
}
