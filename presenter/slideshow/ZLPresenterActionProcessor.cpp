#include "presenter/slideshow/ZLPresenterActionProcessor.h"

#include <cstdint>
#include <mutex>
#include <string>

#include <QCoreApplication>
#include <QThread>

#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "libs/slidara/Slidara.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/overlays/LaserPenController.h"
#include "presenter/overlays/ScreenMagnifier.h"
#include "presenter/overlays/SpotlightController.h"
#include "presenter/slideshow/PPTEventCallBack.h"
#include "presenter/slideshow/PointerPacket.h"

namespace {

// The tail of a rationed line: how many lines of its kind were left out since the last one.
std::string LeftOut(uint64_t skipped) {
  return skipped == 0 ? std::string() : " (" + std::to_string(skipped) + " such lines left out before)";
}

}  // namespace

ZLPresenterActionProcessor* ZLPresenterActionProcessor::Instance() {
  static std::mutex mutex;
  static ZLPresenterActionProcessor* instance = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (instance == nullptr) {
    instance = new ZLPresenterActionProcessor();
  }
  return instance;
}

ZLPresenterActionProcessor::ZLPresenterActionProcessor() {
  if (InitializeOle(1) != 0) CLOG(WARNING) << "the automation layer did not initialise";
  context_ = CreateContext();
  WatchPrimaryScreen();
  CLOG(INFO) << "slide-show processor ready, WPS " << (wps_.IsLoaded() ? "loaded" : "absent");
}

void ZLPresenterActionProcessor::WatchPrimaryScreen() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) {
    CLOG(WARNING) << "no application: laser pointer packets are dropped";
    return;
  }
  if (QThread::currentThread() == application->thread()) {
    primaryScreen_.Watch();
    return;
  }
  primaryScreen_.moveToThread(application->thread());
  QMetaObject::invokeMethod(&primaryScreen_, [this] { primaryScreen_.Watch(); }, Qt::QueuedConnection);
}

int ZLPresenterActionProcessor::MSOWaitExecute(LibraryCall call, bool expires) {
  return worker_.WaitExecute(std::move(call), expires);
}

void ZLPresenterActionProcessor::MSOPostExecute(LibraryCall call, bool expires) {
  worker_.PostExecute(std::move(call), expires);
}

int ZLPresenterActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  int cmd = packet.GetCmd();
  CLOG(INFO) << "slide-show command " << cmd;
  const Json::Value& value = packet.Value();
  switch (cmd) {
    case 0:
      StartSlideShow(packet);
      break;
    case 1:
      ClosePresenterTools();
      StopSlideShow(packet);
      break;
    case 2:
    case 3:
      // Nothing to move while no show runs; the phone hears so, as the library would say it.
      if (GetCurrentSlideNum() < 0) {
        SendOperationFeedback(packet, kNoShowRunning, 2);
        break;
      }
      if (cmd == 2) {
        GotoPrevSlide(packet);
      } else {
        GotoNextSlide(packet);
      }
      AnnotationPageFollowsSlide();
      break;
    case 4:
      GotoSlide(packet);
      break;
    case 5:
      SetBlackScreen(packet);
      break;
    case 6:
      SetLaserPenState(packet);
      break;
    case 8: {
      int seq = 0;
      MemberInt(value, "seq", seq);
      SendPresentationInfo(packet.GetPeerIp(), packet.GetLocalIp(), seq);
      break;
    }
    case 12:
      StartWps(packet);
      break;
    case 13:
      ClosePresenterTools();
      StopWps(packet);
      break;
    case 14:
      wps_.PrevSlide();
      break;
    case 15:
      wps_.NextSlide();
      break;
    case 16:
      SendSlideShowInfo(packet);
      break;
    case 17:
      ClosePictureWindows();
      StartSlideShow(packet);
      StartSlideShowWidthExtractThumbnailFile(packet);
      break;
    case 18: {
      Json::Value reply;
      reply["act"] = 4;
      reply["cmd"] = 100;
      reply["status"] = CheckPptWpsStatus();
      Reply(packet, StyledJson(reply));
      break;
    }
    default:
      CLOG(INFO) << "slide-show command " << cmd << " not handled";
      break;
  }
  return 0;
}

int ZLPresenterActionProcessor::ProcessBytePacket(const CommandPacket& packet) {
  const PointerPacket pointer = PointerPacket::Decode(packet.Payload(), packet.Length());
  switch (pointer.action) {
    case PointerPacket::kLaserShow:
    case PointerPacket::kLaserMove:
    case PointerPacket::kLaserHide:
      ExecuteLaserPointerAction(pointer.type, pointer.x, pointer.y, 0);
      break;
    case PointerPacket::kSpotlightMove:
      ExecuteSpotlightPointerAction(pointer.type, pointer.x, pointer.y);
      break;
    case PointerPacket::kSpotlightScale:
      ExecuteSpotlightScaleAction(pointer.scale);
      break;
    case PointerPacket::kNone: {
      uint64_t skipped = 0;
      if (droppedPointerLog_.Admit(skipped)) {
        CLOG(INFO) << "pointer packet of type " << pointer.type << " and " << packet.Length() << " bytes dropped"
                   << LeftOut(skipped);
      }
      break;
    }
  }
  return 0;
}

void ZLPresenterActionProcessor::SetLaserPenState(const ZLJsonPacket& packet) {
  int state = 0;
  MemberInt(packet.Value(), "state", state);
  CLOG(INFO) << "laser pen state " << state;
  if (state == 0) {
    Singleton<LaserPenController>::Instance()->CloseLaserPen();
  } else if (state == 1) {
    Singleton<LaserPenController>::Instance()->OpenLaserPen(1);
  }
}

void ZLPresenterActionProcessor::ClosePresenterTools() {
  CLOG(INFO) << "closing the presenter tools";
  Singleton<AnnotationController>::Instance()->StopAnnotation();
  Singleton<SpotlightController>::Instance()->CloseSpotlight();
  Singleton<ScreenMagnifier>::Instance()->Stop();
  Singleton<LaserPenController>::Instance()->CloseLaserPen();
}

void ZLPresenterActionProcessor::ExecuteLaserPointerAction(int type, int x, int y, int z) {
  (void)z;
  const QRect screen = primaryScreen_.Get();
  uint64_t skipped = 0;
  if (screen.isEmpty()) {
    if (laserLog_.Admit(skipped)) {
      CLOG(WARNING) << "laser pointer " << type << " dropped: the primary screen is unknown" << LeftOut(skipped);
    }
    return;
  }
  const int px = PointerPacket::ToPixel(x, screen.width());
  const int py = PointerPacket::ToPixel(y, screen.height());
  LaserPenController* laser = Singleton<LaserPenController>::Instance();
  switch (type) {
    case 193:
      if (laserLog_.Admit(skipped)) CLOG(INFO) << "Show LaserPen" << LeftOut(skipped);
      laser->ShowLaserPen(true, px, py);
      break;
    case 194:
      laser->MoveLaserPen(px, py);
      break;
    case 195:
      if (laserLog_.Admit(skipped)) CLOG(INFO) << "Hide LaserPen" << LeftOut(skipped);
      laser->ShowLaserPen(false, 0, 0);
      break;
    default:
      break;
  }
}

void ZLPresenterActionProcessor::ExecuteSpotlightPointerAction(int type, int x, int y) {
  uint64_t skipped = 0;
  if (spotlightMoveLog_.Admit(skipped)) {
    CLOG(INFO) << "action=" << type << LeftOut(skipped);
  }
  emit Singleton<SpotlightController>::Instance()->SpotlightMoved(2 * x, 2 * y);
}

void ZLPresenterActionProcessor::ExecuteSpotlightScaleAction(float scale) {
  uint64_t skipped = 0;
  if (spotlightScaleLog_.Admit(skipped)) {
    CLOG(INFO) << "ExecuteSpotlightScaleAction scale=" << scale << LeftOut(skipped);
  }
  emit Singleton<SpotlightController>::Instance()->SetSpotlightScale(scale);
}

void ZLPresenterActionProcessor::SetPictureWindowCloser(std::function<void()> closer) {
  std::lock_guard<std::mutex> lock(closerMutex_);
  pictureWindowCloser_ = std::move(closer);
}

void ZLPresenterActionProcessor::ClosePictureWindows() {
  std::function<void()> closer;
  {
    std::lock_guard<std::mutex> lock(closerMutex_);
    closer = pictureWindowCloser_;
  }
  if (closer) {
    closer();
  }
}

void ZLPresenterActionProcessor::RaiseOverlays() {
  Singleton<AnnotationController>::Instance()->BringTop();
  emit Singleton<SpotlightController>::Instance()->BringSpotlightTop();
}

void ZLPresenterActionProcessor::SetAnnotationPage(int slide) {
  Singleton<AnnotationController>::Instance()->SetPage(slide);
}

void ZLPresenterActionProcessor::AnnotationPageFollowsSlide() { SetAnnotationPage(GetCurrentSlideNum()); }

void ZLPresenterActionProcessor::EndScreenAnnotation() { Singleton<AnnotationController>::Instance()->StopAnnotation(); }

void ZLPresenterActionProcessor::SendToPhone(const Json::Value& notice) { Phone().SendToPhone(notice); }

PhoneFeature::Claims ZLPresenterActionProcessor::Takes() const { return {{{4, {}}}, {{0xC0, 0xCF}}}; }

void ZLPresenterActionProcessor::OnJsonCommand(const ZLJsonPacket& packet) {
  commands_.Post(packet, [this](const ZLJsonPacket& command) { ProcessJsonPacket(command); });
}

void ZLPresenterActionProcessor::OnByteCommand(const CommandPacket& packet) { ProcessBytePacket(packet); }
