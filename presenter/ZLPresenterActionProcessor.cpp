#include "presenter/ZLPresenterActionProcessor.h"

#include <mutex>

#include "libs/slidara/Slidara.h"
#include "phone/packet/JsonMembers.h"
#include "phone/packet/JsonText.h"
#include "phone/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"
#include "presenter/PPTEventCallBack.h"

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
  CLOG(INFO) << "slide-show processor ready, WPS " << (wps_.IsLoaded() ? "loaded" : "absent");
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
      // Nothing to move while no show runs; the phone gets no answer then.
      if (GetCurrentSlideNum() >= 0) {
        if (cmd == 2) {
          GotoPrevSlide(packet);
        } else {
          GotoNextSlide(packet);
        }
        AnnotationPageFollowsSlide();
      }
      break;
    case 4:
      GotoSlide(packet);
      break;
    case 5:
      SetBlackScreen(packet);
      break;
    case 6: {
      int state = 0;
      MemberInt(value, "state", state);
      CLOG(INFO) << "laser pen " << state << ": comes with the presenter tools";
      break;
    }
    case 8: {
      int seq = 0;
      MemberInt(value, "seq", seq);
      SendPresentationInfo(packet.PeerIpText(), packet.LocalIpText(), seq);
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

void ZLPresenterActionProcessor::ProcessBytePacket(const CommandPacket& packet) {
  CLOG(INFO) << "presenter pointer bytes: come with the presenter tools";
}

void ZLPresenterActionProcessor::ClosePresenterTools() { CLOG(INFO) << "presenter tools: not available yet"; }

void ZLPresenterActionProcessor::ClosePictureWindows() { CLOG(INFO) << "picture windows: not available yet"; }

void ZLPresenterActionProcessor::RaiseOverlays() { CLOG(INFO) << "overlays: not available yet"; }

void ZLPresenterActionProcessor::SetAnnotationPage(int slide) {
  CLOG(INFO) << "annotation page " << slide << ": not available yet";
}

void ZLPresenterActionProcessor::AnnotationPageFollowsSlide() {
  CLOG(INFO) << "annotation page: not available yet";
}

void ZLPresenterActionProcessor::EndScreenAnnotation() { CLOG(INFO) << "screen annotation: not available yet"; }

PhoneFeature::Claims ZLPresenterActionProcessor::Takes() const { return {{{4, {}}}, {{0xC0, 0xCF}}}; }

void ZLPresenterActionProcessor::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void ZLPresenterActionProcessor::OnByteCommand(const CommandPacket& packet) { ProcessBytePacket(packet); }
