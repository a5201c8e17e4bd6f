#pragma once

#include <functional>
#include <string>

#include "companions/local/LocalCommandProtocolHandler.h"
#include "companions/whiteboard/VNController.h"
#include "media/AirPlayProtocolHandler.h"
#include "media/airplay/AirPlayNotices.h"
#include "phone/features/fileaction/ZLFileActionProcessor.h"
#include "phone/features/input/InputProtocolHandler.h"
#include "phone/features/netmgr/AndroidMirrorProtocolHandler.h"
#include "phone/features/netmgr/RecorderWorkItem.h"
#include "phone/features/vnslide/VNSlideProtocolHandler.h"
#include "picture/show/ZLPictureShowHandler.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"

// What the phone's handlers and the local command peer's workers drive, bound to the program's
// own modules. Start-up hands each its part; a host that plays the program hands in the parts of
// the handlers it runs.
// Stateless; the bound calls go to the modules' process-wide objects from any thread.
class PhoneFeatureBindings {
 public:
  static AirPlayProtocolHandler::Controller AirPlay();
  // The AirPlay handler's senders and its link's logged-in check, for the AirPlay receiver.
  static AirPlayNotices AirPlayNoticesOf(AirPlayProtocolHandler& handler);
  static AnnotationProtocolHandler::Controller Annotation();
  static AndroidMirrorProtocolHandler::Display VideoDisplay();
  static RecorderWorkItem::StreamSink VideoStream();
  static VNSlideProtocolHandler::Whiteboard Whiteboard();
  // The whiteboard link's news: the picture viewers always, the slide notices and the remote state
  // to the phone when those handlers run.
  static VNController::Outward WhiteboardLink(bool slides, bool remote);
  static InputProtocolHandler::MagnifierMove Magnifier();
  static ZLFileActionProcessor::Programs FilePrograms();
  static std::function<std::wstring()> WhiteboardFolder();
  static LocalCommandProtocolHandler::Controls LocalCommands();
  // The whiteboard program that takes a picture show's photos while it runs.
  static ZLPictureShowHandler::Whiteboard PictureShowWhiteboard();
};
