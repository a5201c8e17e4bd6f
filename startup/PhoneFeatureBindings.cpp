#include "startup/PhoneFeatureBindings.h"

#include <utility>

#include "companions/whiteboard/VNController.h"
#include "companions/whiteboard/VNRemoteProtocolHandler.h"
#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "media/AirPlayController.h"
#include "media/ZLVideoDisplay.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/network/PhoneLink.h"
#include "picture/blackboard/BlackboardPictureViewerController.h"
#include "picture/viewer/PictureViewerController.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/overlays/ScreenMagnifier.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"

AirPlayProtocolHandler::Controller PhoneFeatureBindings::AirPlay() {
  AirPlayProtocolHandler::Controller c;
  c.enableAirPlay = [](int version) { Singleton<AirPlayController>::Instance()->EnableAirPlay(version); };
  c.disableAirPlay = [] { Singleton<AirPlayController>::Instance()->DisableAirPlay(); };
  c.isReady = [] { return Singleton<AirPlayController>::Instance()->IsReady(); };
  c.stopMirroring = [] { Singleton<AirPlayController>::Instance()->StopMirroring(); };
  c.stopAirPlay = [] { Singleton<AirPlayController>::Instance()->StopAirPlay(); };
  return c;
}

AirPlayNotices PhoneFeatureBindings::AirPlayNoticesOf(AirPlayProtocolHandler& handler) {
  AirPlayNotices notices;
  notices.isClientConnected = [&handler] { return handler.Phone().IsClientConnected(); };
  notices.serviceInfo = [&handler](unsigned port, const std::string& airplayName, const std::string& airplayTxt,
                                   const std::string& airtunesName, const std::string& airtunesTxt) {
    handler.SendAirPlayServiceInfo(port, airplayName, airplayTxt, airtunesName, airtunesTxt);
  };
  notices.notice21 = [&handler] { handler.SendAirPlayNotice21(); };
  notices.notice22 = [&handler] { handler.SendAirPlayNotice22(); };
  notices.status = [&handler](bool status) { handler.SendAirPlayStatus(status); };
  notices.urlPlaybackStatus = [&handler] { handler.MakeUrlPlaybackStatus(); };
  return notices;
}

AnnotationProtocolHandler::Controller PhoneFeatureBindings::Annotation() {
  auto annotation = [] { return Singleton<AnnotationController>::Instance(); };
  AnnotationProtocolHandler::Controller c;
  c.startAnnotation = [annotation](bool retain) { return annotation()->StartAnnotation(retain); };
  c.startAnnotationWithPen = [annotation](uint32_t color, int width, bool retain) {
    return annotation()->StartAnnotationWithPen(color, width, retain);
  };
  c.closeAnnotation = [annotation] { annotation()->CloseAnnotation(); };
  c.setPenColor = [annotation](uint32_t color) { annotation()->SetPenColor(color); };
  c.setPenWidth = [annotation](int width) { annotation()->SetPenWidth(width); };
  c.clearWriting = [annotation] { annotation()->ClearWriting(); };
  c.enableWriting = [annotation](bool enable) { annotation()->EnableWriting(enable); };
  c.undoredo = [annotation](int step) { annotation()->UndoRedo(step); };
  c.penDown = [annotation](int x, int y, int kind) { annotation()->PenDown(x, y, kind); };
  c.penMove = [annotation](int x, int y, int kind) { annotation()->PenMove(x, y, kind); };
  c.penUp = [annotation](int x, int y, int kind) { annotation()->PenUp(x, y, kind); };
  c.isSlideShowing = [] { return ZLPresenterActionProcessor::Instance()->IsSlideShowing(); };
  c.stopAnnotation = [annotation] { annotation()->StopAnnotation(); };
  return c;
}

AndroidMirrorProtocolHandler::Display PhoneFeatureBindings::VideoDisplay() {
  AndroidMirrorProtocolHandler::Display d;
  d.start = [] { return Singleton<ZLVideoDisplay>::Instance()->Start(); };
  d.setCloseCallback = [](std::function<void()> onClosed) {
    Singleton<ZLVideoDisplay>::Instance()->SetCloseCallback(std::move(onClosed));
  };
  d.quit = [] { Singleton<ZLVideoDisplay>::Instance()->quit(); };
  return d;
}

RecorderWorkItem::StreamSink PhoneFeatureBindings::VideoStream() {
  return [](std::vector<uint8_t> unit, bool keyFrame) {
    return Singleton<ZLVideoDisplay>::Instance()->PushStreamPacket(std::move(unit), keyFrame);
  };
}

VNSlideProtocolHandler::Whiteboard PhoneFeatureBindings::Whiteboard() {
  auto vn = [] { return Singleton<VNController>::Instance(); };
  VNSlideProtocolHandler::Whiteboard w;
  w.isAvailable = [vn] { return vn()->IsVNAvailable(); };
  w.isVN5 = [vn] { return vn()->IsVN5(); };
  w.handshake = [vn] { return vn()->Handshake(); };
  w.sendRequest73 = [vn] { return vn()->SendRequest73(); };
  w.sendRequest74 = [vn] { return vn()->SendRequest74(); };
  w.goToSlide = [vn](int slide) { return vn()->GoToSlideV5(slide); };
  w.queryCurrentSlide = [vn](int& slide) { return vn()->QueryCurrentSlide(slide); };
  w.querySlideSum = [vn](int& count) { return vn()->QuerySlideSum(count); };
  w.querySize = [vn](int& width, int& height) { return vn()->QuerySize(width, height); };
  w.sendRequest41V5 = [vn] { return vn()->SendRequest41V5(); };
  w.sendRequest42V5 = [vn] { return vn()->SendRequest42V5(); };
  w.thumbnailFileId = [vn] { return vn()->GetThumbnailFileId(); };
  w.generateFirstSlideThumbnail = [vn](std::string& fileId) {
    std::wstring path;
    return vn()->GenerateFirstSlideThumbnail(fileId, path);
  };
  w.setAnnotationPage = [](int page) { Singleton<AnnotationController>::Instance()->SetPage(page); };
  w.stopAnnotation = [] { Singleton<AnnotationController>::Instance()->StopAnnotation(); };
  return w;
}

VNController::Outward PhoneFeatureBindings::WhiteboardLink(bool slides, bool remote) {
  VNController::Outward o;
  o.setVnState = [](int state) {
    Singleton<PictureViewerController>::Instance()->SetVnState(state);
    Singleton<BlackboardPictureViewerController>::Instance()->SetVnState(state);
  };
  o.setCoursewareUploadSupport = [](bool supported) {
    Singleton<BlackboardPictureViewerController>::Instance()->SetCoursewareUploadSupport(supported);
  };
  o.receiveCoursewareInfo = [](const CoursewareInfo& info) {
    Singleton<BlackboardPictureViewerController>::Instance()->ReceiveCoursewareInfo(info);
  };
  if (slides) {
    o.slidePage = [](int page) { Singleton<VNSlideProtocolHandler>::Instance()->SendVnSlidePageToPhone(page); };
    o.slideStatus7 = [] { Singleton<VNSlideProtocolHandler>::Instance()->SendVnSlideStatus7ToPhone(); };
  }
  if (remote) {
    o.remoteState = [](int state) { Singleton<VNRemoteProtocolHandler>::Instance()->OnUnaskedRemoteState(state); };
  }
  return o;
}

InputProtocolHandler::MagnifierMove PhoneFeatureBindings::Magnifier() {
  return [](int dx, int dy) { Singleton<ScreenMagnifier>::Instance()->MoveBy(dx, dy); };
}

ZLFileActionProcessor::Programs PhoneFeatureBindings::FilePrograms() {
  auto vn = [] { return Singleton<VNController>::Instance(); };
  ZLFileActionProcessor::Programs p;
  p.extractSlideThumbnail = [](int slide, int width, int height) {
    ZLPresenterActionProcessor::Instance()->ExtractSlideThumbnail(slide, width, height);
  };
  p.generateWhiteboardThumbnail = [vn](int slide, int width, int height) {
    std::string fileId;
    std::wstring path;
    vn()->GenerateThumbnail(fileId, path, width, height, slide, slide);
  };
  p.isWhiteboardAvailable = [vn] { return vn()->IsVNAvailable(); };
  p.whiteboardHandshake = [vn] { return vn()->Handshake(); };
  p.insertIntoWhiteboard = [vn](const std::wstring& path) { return vn()->InsertFile(path); };
  return p;
}

std::function<std::wstring()> PhoneFeatureBindings::WhiteboardFolder() {
  return [] {
    std::wstring folder;
    Singleton<VNController>::Instance()->GetThumbnailPath(folder);
    return folder;
  };
}

LocalCommandProtocolHandler::Controls PhoneFeatureBindings::LocalCommands() {
  auto hotspot = [] { return Singleton<HotspotController>::Instance(); };
  auto client = [] { return Singleton<ClientController>::Instance(); };
  LocalCommandProtocolHandler::Controls c;
  c.openHotspot = [hotspot] { hotspot()->OpenHotspot(true); };
  c.closeHotspot = [hotspot] { hotspot()->CloseHotspot(); };
  c.hotspot = [hotspot] {
    LocalCommandProtocolHandler::HotspotState state;
    state.password = hotspot()->GetPassword();
    state.ssid = hotspot()->GetSsid();
    state.opened = hotspot()->GetHotspotState() == HotspotController::Opened;
    return state;
  };
  c.kickClient = [client] { client()->KickClient(); };
  c.isClientConnected = [client] { return client()->IsClientConnected(); };
  c.clientName = [client] { return CommonUtils::WideToUtf8(client()->GetClientName()); };
  return c;
}

ZLPictureShowHandler::Whiteboard PhoneFeatureBindings::PictureShowWhiteboard() {
  ZLPictureShowHandler::Whiteboard w;
  // Program names carry no ".exe" here.
  w.isRunning = [] { return ZLFileActionProcessor::IsProcessRunning(L"VeskNote"); };
  w.type = [] { return Singleton<VNController>::Instance()->GetVNType(); };
  w.sendFiles = [](int id, const Json::Value& message) {
    return ZLNetworkManager::GetInstance()->SendFilesToVeskNote(id, message);
  };
  return w;
}
