#include "media/ZLCaptureManager.h"

#include <chrono>
#include <thread>

#include "core/lang/ResourceBundle.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "media/FrameScaler.h"
#include "media/SystemUtils.h"
#include "platform/log/Log.h"
#include "platform/screencap/ScreenGrabber.h"

namespace {

// At most 20 pictures a second.
constexpr std::chrono::milliseconds kCapturePeriod{50};
// How long an unpaced capture waits for the encoder before it looks at its generation again.
constexpr std::chrono::milliseconds kEncoderWait{10};

}  // namespace

ZLCaptureManager* ZLCaptureManager::GetInstance() {
  static ZLCaptureManager* const instance = new ZLCaptureManager();
  return instance;
}

ZLCaptureManager::ZLCaptureManager() {
  RefreshScreenSize();
  NotificationCenter::Instance()->AddObserver(kAllClientsDisconnectedNotification, this);
}

void ZLCaptureManager::RefreshScreenSize() {
  int width = 0;
  int height = 0;
  if (!platform::ScreenGrabber::MeasurePrimaryOutput(width, height)) {
    CLOG(WARNING) << "no display to measure";
    return;
  }
  screenWidth_ = width;
  screenHeight_ = height;
  CLOG(INFO) << "screen " << width << "x" << height;
}

int ZLCaptureManager::Start() {
  if (run_.exchange(true)) {
    return 1;
  }
  const uint64_t generation = workers_.Begin();
  ++threadsStarted_;
  std::thread(&ZLCaptureManager::CaptureThread, this, generation).detach();
  CLOG(INFO) << "capture started";
  return 0;
}

int ZLCaptureManager::Stop() {
  EndCapture();
  CLOG(INFO) << "capture stopped";
  return 1;
}

void ZLCaptureManager::EndCapture() {
  run_ = false;
  workers_.WaitEnded(workers_.Retire());
}

void ZLCaptureManager::OnNotification(const std::string& name, void*) {
  if (name != kAllClientsDisconnectedNotification) {
    return;
  }
  if (run_) {
    NotificationCenter::Instance()->PostNotification(ModeStopNotification, const_cast<char*>(kMirrorAction));
  }
  EndCapture();
}

void ZLCaptureManager::CaptureThread(uint64_t generation) {
  {
    platform::ScreenGrabber grabber(sharedMemory_);
    platform::ScreenGrabber::Picture picture;
    FrameScaler scaler;
    bool captured = false;
    int16_t slot = 0;  // the slot written last
    bool working = grabber.Open();
    while (working && workers_.IsCurrent(generation)) {
      const auto began = std::chrono::steady_clock::now();
      if (!pacing_ && !slots_.WaitUntilNewestTaken(kEncoderWait)) {
        continue;
      }
      grabber.TakeDisplayChange();
      working = grabber.Grab(picture);
      if (working) {
        captured = true;
        slot = slots_.NextWriteSlot(slot);
        // Stretched from the grabber's rows, which stay until the next grab: the screen is not copied.
        if (slots_.Write(slot, picture.rows, picture.width, picture.height, picture.pitch, scaler)) {
          slots_.Publish(slot);
        }
        if (pacing_) {
          std::this_thread::sleep_until(began + kCapturePeriod);  // the grab and stretch are part of it
        }
      }
    }
    if (!working && !captured) {
      WarnAboutTheDriver();
    }
  }
  CLOG(INFO) << "capture thread ends";
  workers_.End(generation);
}

void ZLCaptureManager::WarnAboutTheDriver() {
  CLOG(ERROR) << "the screen cannot be captured";
  if (!SystemUtils::GetInstance()->HasKnownDisplayAdapter()) {
    SystemUtils::GetInstance()->ShowWarningAsync(
        ResourceBundle::Instance()->getStringWithKey(L"no_install_video_driver"));
  }
}
