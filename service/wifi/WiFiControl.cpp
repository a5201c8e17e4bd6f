#include "service/wifi/WiFiControl.h"

#include "platform/log/Log.h"
#include "platform/shellexec/DesktopUser.h"
#include "platform/winmsg/WindowMessages.h"
#include "service/wifi/SoftApLibrary.h"

namespace {

// WM_USER + 1005: the soft access point that the service started has stopped.
constexpr uint32_t kWiFiStoppedMessage = 2029;
// The main program's main window: its class, and the product name as its title.
constexpr char kMainWindowClass[] = "Qt5QWindowIcon";
constexpr char kMainWindowTitle[] = "Corvane";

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

void WiFiControl::KillCompetingHotspotPrograms() { CLOG(INFO) << "not available"; }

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
