#include "service/wifi/WiFiControl.h"

#include <signal.h>

#include <vector>

#include "platform/log/Log.h"
#include "platform/process/Process.h"
#include "platform/shellexec/DesktopUser.h"
#include "platform/softap/SoftApLibrary.h"
#include "platform/winmsg/WindowMessages.h"

namespace {

// WM_USER + 1005: the soft access point that the service started has stopped.
constexpr uint32_t kWiFiStoppedMessage = 2029;
// The main program's main window: its class, and the product name as its title.
constexpr char kMainWindowClass[] = "Qt5QWindowIcon";
constexpr char kMainWindowTitle[] = "Corvane";
// Hotspot programs that would hold the wireless adapter, by executable name without ".exe".
const char* const kCompetingPrograms[] = {
    "kwifi",   "kwassistlaunch", "kwifiguard",  "kwifiguard64",     "160WiFi",           "WifiService", "GWiFi",
    "WiFiMaster", "WiFiMaster64", "ConnectifyD", "ConnectifyService", "Wi-Fi",           "360AP",
};

bool IsCompetingProgram(const std::string& exeName) {
  for (const char* name : kCompetingPrograms) {
    if (exeName == name) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::atomic<bool> WiFiControl::hotspotStarted_{false};

void WiFiControl::InitWiFi(const std::string& logFolder) {
  CS_AP_EnableDHCPServer();
  CS_AP_DisableICS();
  CS_AP_Init(logFolder);
  CS_AP_RegisterSoftAPCallBack(&WiFiControl::OnWiFiStopped);
}

void WiFiControl::UnInitWiFi() {
  CS_AP_Stop();
  CS_AP_UnInit();
}

void WiFiControl::KillCompetingHotspotPrograms() {
  std::vector<platform::ProcessEntry> processes;
  if (!platform::Process::TryList(processes) && processes.empty()) {
    CLOG(WARNING) << "no process list";
    return;
  }
  for (const platform::ProcessEntry& process : processes) {
    if (!IsCompetingProgram(process.exeName)) {
      continue;
    }
    // One that cannot be ended does not keep the others running.
    if (platform::Process::Kill(process.pid, SIGKILL)) {
      CLOG(INFO) << "ended " << process.exeName << " (" << process.pid << ")";
    } else {
      CLOG(WARNING) << "cannot end " << process.exeName << " (" << process.pid << ")";
    }
  }
}

void WiFiControl::OnWiFiStopped() {
  CLOG(INFO) << ">> WiFi Stopped.";
  if (TakeHotspotStarted()) {
    // The service may run as root for the user at the desktop: that user's session has the window.
    const platform::WindowHandle window = platform::WindowMessages::FindWindowIn(
        platform::DesktopUser::RuntimeFolder(), kMainWindowClass, kMainWindowTitle);
    if (window && !platform::WindowMessages::Send(window, {kWiFiStoppedMessage, 0, 0})) {
      CLOG(WARNING) << "the main window did not take message " << kWiFiStoppedMessage;
    }
  }
}

void WiFiControl::SetHotspotStarted() { hotspotStarted_ = true; }

bool WiFiControl::TakeHotspotStarted() { return hotspotStarted_.exchange(false); }
