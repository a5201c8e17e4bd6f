// The steps of the phone's slide-show commands.
#include <json/json.h>

#include <chrono>
#include <thread>

#include "core/gui/WindowUtils.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "libs/slidara/Slidara.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/desktop/Desktop.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"
#include "presenter/slideshow/PPTEventCallBack.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"

namespace {

void PostMode(const char* name) {
  NotificationCenter::Instance()->PostNotification(name, const_cast<char*>(kPresenterAction));
}

}  // namespace

void ZLPresenterActionProcessor::StartSlideShow(const ZLJsonPacket& packet) {
  int startPage = -1;
  MemberInt(packet.Value(), "startpage", startPage);
  // A move the phone asked for earlier that never came to a change (no show ran, or the show
  // ended first) must not swallow the teacher's first step in the new show.
  phoneChanges_ = 0;
  ResetCaches();
  int result = MSOWaitExecute([context = context_, startPage] { return ::StartSlideShow(context, startPage); }, true);
  CLOG(INFO) << "start at " << startPage << ": " << result;
  UpdateSlideShowRect();
  SendOperationFeedback(packet, result, 0);

  RECT area;
  {
    std::lock_guard<std::mutex> lock(areaMutex_);
    area = area_;
  }
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  // The area stays as the last show left it; before any show was found it is empty, which is no
  // size the phone can map onto. It gets the screen's, over which the tools work without a show.
  if (width <= 0 || height <= 0) {
    const platform::desktop::ScreenSize screen = platform::desktop::Desktop::PrimaryScreenSize();
    width = screen.width;
    height = screen.height;
  }
  Json::Value size;
  size["act"] = 4;
  size["cmd"] = 22;
  size["width"] = width;
  size["height"] = height;
  Reply(packet, StyledJson(size));

  PostMode(ModeStartNotification);
  if (auto window = platform::desktop::Desktop::FindTopLevelWindow("screenClass")) {
    ForceForegroundWindow(window);
    CLOG(INFO) << "Bring PPT window to top";
  }

  std::lock_guard<std::mutex> lock(callbackMutex_);
  if (callbackRegistered_ || result < 0) return;
  callback_ = std::make_shared<PPTEventCallBack>(this, context_);
  std::weak_ptr<AbstractPPTCallbackInterface> weak = callback_;
  int registered = MSOWaitExecute([context = context_, weak] { return RegisterCallback(context, weak); }, true);
  if (registered < 0) {
    CLOG(WARNING) << "RegisterCallback ERROR " << registered;
    callbackRegistered_ = false;
  } else {
    callbackRegistered_ = true;
  }
}

void ZLPresenterActionProcessor::StopSlideShow(const ZLJsonPacket& packet) {
  thumbnailRunning_ = false;
  std::shared_ptr<PPTEventCallBack> callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = callback_;
  }
  std::weak_ptr<AbstractPPTCallbackInterface> weak = callback;
  int code = MSOWaitExecute([context = context_, weak] { return UnRegisterCallback(context, weak); }, false);
  if (code < 0) {
    CLOG(WARNING) << "UnRegisterCallback() ERROR: " << code;
    MSOPostExecute([context = context_] { return ::StopSlideShow(context); }, true);
  } else {
    code = MSOWaitExecute([context = context_] { return ::StopSlideShow(context); }, true);
  }
  SendOperationFeedback(packet, code, 0);
  PostMode(ModeStopNotification);
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callbackRegistered_ = false;
    callback_.reset();
  }
  // The last reference goes here, outside the lock: its destruction waits for its threads.
  callback.reset();
  ResetCaches();
}

void ZLPresenterActionProcessor::Step(const ZLJsonPacket& packet, int (*move)(SlidaraContext*), const char* name) {
  ++phoneChanges_;
  MSOWaitExecute([context = context_] { return ActiveSlideShowWindow(context); }, true);
  RaiseOverlays();
  int result = MSOWaitExecute([context = context_, move] { return move(context); }, true);
  // The phone is told the move was done whatever the application answered; it relies on that.
  CLOG(INFO) << name << ": " << result;
  AsynSendOperationFeedback(packet, 0, 2);
}

void ZLPresenterActionProcessor::GotoNextSlide(const ZLJsonPacket& packet) { Step(packet, ::NextSlide, "next slide"); }

void ZLPresenterActionProcessor::GotoPrevSlide(const ZLJsonPacket& packet) {
  Step(packet, ::PrevSlide, "previous slide");
}

void ZLPresenterActionProcessor::GotoSlide(const ZLJsonPacket& packet) {
  int slide = 0;
  MemberInt(packet.Value(), "slide", slide);
  // Slides count from 1: none before the first is asked of the application, which refuses it only
  // after its retries, as if no show ran.
  if (slide < 1 || slide > GetSlideCount()) {
    CLOG(INFO) << "slide " << slide << " refused: outside the deck";
    SendOperationFeedback(packet, kBadArgument, 1);
    return;
  }
  if (slide == GetCurrentSlideNum()) {
    CLOG(INFO) << "slide " << slide << " is shown already";
    SendOperationFeedback(packet, 0, 1);
    return;
  }
  SetAnnotationPage(slide);
  ++phoneChanges_;
  int result = MSOWaitExecute([context = context_, slide] { return JumpToSlide(context, slide); }, true);
  if (result == 0 && GetCurrentSlideNum() != slide) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  AnnotationPageFollowsSlide();
  SendOperationFeedback(packet, result, 1);
}

void ZLPresenterActionProcessor::SetBlackScreen(const ZLJsonPacket& packet) {
  int state = 0;
  MemberInt(packet.Value(), "state", state);
  bool black = state == 1;
  int result = 0;
  {
    // Known before it is made, so the black-screen watcher does not report the phone's own change
    // back to it.
    std::lock_guard<std::mutex> lock(blackStateMutex_);
    lastBlackState_ = black;
    result = MSOWaitExecute([context = context_, black] { return SetSlideShowViewState(context, black ? 3 : 0); },
                            true);
  }
  SendOperationFeedback(packet, result, 0);
}

void ZLPresenterActionProcessor::StartWps(const ZLJsonPacket& packet) {
  ClosePictureWindows();
  int status = 0;
  std::string fileName;
  if (std::optional<int> started = wps_.StartSlideShow()) {
    status = *started;
    fileName = wps_.GetFileName().value_or("");
  }
  Json::Value reply;
  reply["act"] = 4;
  reply["cmd"] = 24;
  reply["status"] = status;
  reply["file_name"] = fileName;
  Reply(packet, StyledJson(reply));
}

void ZLPresenterActionProcessor::StopWps(const ZLJsonPacket& packet) {
  Json::Value reply;
  reply["act"] = 4;
  reply["cmd"] = 25;
  reply["status"] = wps_.StopSlideShow().value_or(0);
  Reply(packet, StyledJson(reply));
}

int ZLPresenterActionProcessor::CheckPptWpsStatus() {
  bool openWithoutPowerPoint = false;
  int open = MSOWaitExecute([context = context_] { return CheckOpenStatus(context) ? 1 : 0; }, true);
  if (open == 1) {
    if (CommonUtils::FindProcessIdByName("POWERPNT.EXE") != 0) {
      CLOG(INFO) << "POWERPNT application exists";
      return 1;
    }
    openWithoutPowerPoint = true;
  }
  if (wps_.CheckOpenStatus().value_or(false)) return 2;
  return openWithoutPowerPoint ? 2 : 0;
}

void ZLPresenterActionProcessor::Reply(const ZLJsonPacket& packet, const std::string& json) {
  Phone().SendJson(packet.GetPeerIp(), json, packet.GetLocalIp());
}
