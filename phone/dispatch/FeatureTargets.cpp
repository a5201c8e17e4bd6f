#include "phone/dispatch/ProtocolTargets.h"

#include <mutex>

#include "companions/VNRemoteProtocolHandler.h"
#include "core/notify/Singleton.h"
#include "media/ZLMirrorActionProcessor.h"
#include "media/ZLRecorderActionProcessor.h"
#include "phone/client/ClientController.h"
#include "phone/client/ClientProtocolHandler.h"
#include "phone/commands/AirPlayProtocolHandler.h"
#include "phone/commands/AndroidMirrorProtocolHandler.h"
#include "phone/commands/AnnotationProtocolHandler.h"
#include "phone/dispatch/ZLProtocolHandler.h"
#include "phone/fileaction/ZLFileActionProcessor.h"
#include "phone/filetransfer/FileTransferProtocolHandler.h"
#include "phone/input/InputProtocolHandler.h"
#include "phone/vnslide/VNSlideProtocolHandler.h"
#include "picture/PictureShowClass.h"
#include "picture/PictureViewerProtocolHandler.h"
#include "picture/ZLPictureShowHandler.h"
#include "presenter/LaserPenController.h"
#include "presenter/MaskWindowController.h"
#include "presenter/ScreenMagnifier.h"
#include "presenter/ZLPresenterActionProcessor.h"
#include "presenter/ZLSpotlightHandler.h"

ProtocolTargets FeatureTargets() {
  // The input handler exists before the first command arrives, as the dispatcher's companion.
  Singleton<InputProtocolHandler>::Instance();

  ProtocolTargets t;
  t.clientIp = [] { return Singleton<ClientController>::Instance()->GetClientIp(); };
  t.isClientConnected = [] { return Singleton<ClientController>::Instance()->IsClientConnected(); };
  t.updateLastBeat = [] { Singleton<ClientController>::Instance()->UpdateLastBeat(); };
  t.replyNotConnected = [](const std::string& peer, const std::string& local) {
    Singleton<ClientProtocolHandler>::Instance()->ReplyNotConnected(peer, local);
  };

  t.session = [](const ZLJsonPacket& p) { Singleton<ClientProtocolHandler>::Instance()->HandleJsonPacket(p); };
  t.input = [](const ZLJsonPacket& p) { Singleton<InputProtocolHandler>::Instance()->ProcessJsonPacket(p); };
  t.screenMirror = [](const ZLJsonPacket& p) { Singleton<ZLMirrorActionProcessor>::Instance()->ProcessJsonPacket(p); };
  t.slideShow = [](const ZLJsonPacket& p) { ZLPresenterActionProcessor::Instance()->ProcessJsonPacket(p); };
  t.whiteboardSlide = [](const ZLJsonPacket& p) { Singleton<VNSlideProtocolHandler>::Instance()->HandleJsonPacket(p); };
  t.fileAction = [](const ZLJsonPacket& p) { Singleton<ZLFileActionProcessor>::Instance()->ProcessJsonPacket(p); };
  t.annotation = [](const ZLJsonPacket& p) { Singleton<AnnotationProtocolHandler>::Instance()->HandleJsonPacket(p); };
  t.recorder = [](const ZLJsonPacket& p) { Singleton<ZLRecorderActionProcessor>::Instance()->ProcessJsonPacket(p); };
  t.spotlight = [](const ZLJsonPacket& p) { Singleton<ZLSpotlightHandler>::Instance()->ProcessJsonPacket(p); };
  t.pictureShow = [](const ZLJsonPacket& p) { Singleton<ZLPictureShowHandler>::Instance()->ProcessJsonPacket(p); };
  t.pictureViewer = [](const ZLJsonPacket& p) {
    Singleton<PictureViewerProtocolHandler>::Instance()->ProcessJsonPacket(p);
  };
  t.fileTransfer = [](const ZLJsonPacket& p) { FileTransferProtocolHandler::GetInstance()->ProcessJsonPacket(p); };
  t.airPlay = [](const ZLJsonPacket& p) { Singleton<AirPlayProtocolHandler>::Instance()->HandleJsonPacket(p); };
  t.androidMirror = [](const ZLJsonPacket& p) {
    Singleton<AndroidMirrorProtocolHandler>::Instance()->HandleJsonPacket(p);
  };
  t.whiteboardRemote = [](const ZLJsonPacket& p) { Singleton<VNRemoteProtocolHandler>::Instance()->ProcessCommand(p); };

  t.laserOpen = [](int cursor) { Singleton<LaserPenController>::Instance()->OpenLaserPen(cursor); };
  t.laserSetCursor = [](int cursor) { Singleton<LaserPenController>::Instance()->SetCursor(cursor); };
  t.laserClose = [] { Singleton<LaserPenController>::Instance()->CloseLaserPen(); };
  t.magnifierStart = [](float ratio) { Singleton<ScreenMagnifier>::Instance()->Start(ratio); };
  t.magnifierZoom = [](float ratio, int x, int y) { Singleton<ScreenMagnifier>::Instance()->Zoom(ratio, x, y); };
  t.magnifierStop = [] { Singleton<ScreenMagnifier>::Instance()->Stop(); };
  t.maskShow = [] { Singleton<MaskWindowController>::Instance()->ShowMaskWindow(); };
  t.maskClose = [] { Singleton<MaskWindowController>::Instance()->CloseMaskWindow(); };

  t.sessionBytes = [](const CommandPacket& p) { Singleton<ClientProtocolHandler>::Instance()->HandleBytePacket(p); };
  t.inputBytes = [](const CommandPacket& p) { Singleton<InputProtocolHandler>::Instance()->ProcessBytePacket(p); };
  t.presenterBytes = [](const CommandPacket& p) { ZLPresenterActionProcessor::Instance()->ProcessBytePacket(p); };
  t.annotationBytes = [](const CommandPacket& p) {
    Singleton<AnnotationProtocolHandler>::Instance()->HandleBytePacket(p);
  };
  t.pictureTouchDown = [](int x, int y) { Singleton<PictureShowClass>::Instance()->TouchDownForAnnotation(x, y); };
  t.pictureTouchMove = [](int x, int y) { Singleton<PictureShowClass>::Instance()->TouchMoveForAnnotation(x, y); };
  t.pictureTouchUp = [](int x, int y) { Singleton<PictureShowClass>::Instance()->TouchUpForAnnotation(x, y); };
  t.pictureViewerBytes = [](const CommandPacket& p) {
    Singleton<PictureViewerProtocolHandler>::Instance()->ProcessBytePacket(p);
  };
  return t;
}

ZLProtocolHandler* ZLProtocolHandler::Instance() {
  static std::mutex mutex;
  static ZLProtocolHandler* instance = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (instance == nullptr) {
    instance = new ZLProtocolHandler(FeatureTargets());
  }
  return instance;
}
