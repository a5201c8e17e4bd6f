#include "startup/PhoneFeatures.h"

#include <vector>

#include "companions/LocalCommandLink.h"
#include "companions/VNRemoteProtocolHandler.h"
#include "core/gui/WidgetFactory.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/Singleton.h"
#include "media/AirPlayController.h"
#include "media/ZLMirrorActionProcessor.h"
#include "media/ZLRecorderActionProcessor.h"
#include "media/ZLVideoDisplay.h"
#include "phone/features/commands/AirPlayProtocolHandler.h"
#include "phone/features/commands/AndroidMirrorProtocolHandler.h"
#include "phone/features/commands/AnnotationProtocolHandler.h"
#include "phone/features/fileaction/PhoneFilePath.h"
#include "phone/features/fileaction/ZLFileActionProcessor.h"
#include "phone/features/filetransfer/FileServer.h"
#include "phone/features/filetransfer/FileTransferProtocolHandler.h"
#include "phone/features/input/InputProtocolHandler.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/features/vnslide/VNSlideProtocolHandler.h"
#include "phone/link/client/ClientProtocolHandler.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "picture/BlackboardPictureWindow.h"
#include "picture/HistoryPictureWindow.h"
#include "picture/PictureViewerController.h"
#include "picture/PictureViewerProtocolHandler.h"
#include "picture/PictureWindow.h"
#include "picture/ZLPictureShowHandler.h"
#include "platform/log/Log.h"
#include "presenter/AnnotationController.h"
#include "presenter/LaserPenController.h"
#include "presenter/MaskWindowController.h"
#include "presenter/ScreenAnnotation.h"
#include "presenter/ScreenMagnifier.h"
#include "presenter/ZLPresenterActionProcessor.h"
#include "presenter/ZLSpotlightHandler.h"
#include "startup/AnnotationSources.h"
#include "startup/NetworkRecorderServices.h"
#include "startup/PhoneFeatureBindings.h"

namespace {

// When the phone is gone, the modules it may have started stop in this order.
enum StopPlace {
  kNoStop = 0,
  kFileTransfers,
  kRecordings,
  kSpotlight,
  kLaserPen,
  kMagnifier,
  kAnnotation,
  kAndroidMirror,
  kAirPlay,
  kPictureViewer,
};

struct Entry {
  PhoneFeature* feature;
  StopPlace place;
};

std::vector<Entry> Features() {
  return {
      {Singleton<ClientProtocolHandler>::Instance(), kNoStop},
      {Singleton<InputProtocolHandler>::Instance(), kNoStop},
      {Singleton<ZLMirrorActionProcessor>::Instance(), kNoStop},
      {ZLPresenterActionProcessor::Instance(), kNoStop},
      {Singleton<VNSlideProtocolHandler>::Instance(), kNoStop},
      {ZLFileActionProcessor::GetInstance(), kNoStop},
      {Singleton<AnnotationProtocolHandler>::Instance(), kAnnotation},
      {Singleton<ZLRecorderActionProcessor>::Instance(), kRecordings},
      {Singleton<ZLSpotlightHandler>::Instance(), kSpotlight},
      {Singleton<ZLPictureShowHandler>::Instance(), kNoStop},
      {Singleton<LaserPenController>::Instance(), kLaserPen},
      {Singleton<ScreenMagnifier>::Instance(), kMagnifier},
      {Singleton<MaskWindowController>::Instance(), kNoStop},
      {Singleton<PictureViewerProtocolHandler>::Instance(), kPictureViewer},
      {FileTransferProtocolHandler::GetInstance(), kFileTransfers},
      {Singleton<AirPlayProtocolHandler>::Instance(), kAirPlay},
      {Singleton<AndroidMirrorProtocolHandler>::Instance(), kAndroidMirror},
      {Singleton<VNRemoteProtocolHandler>::Instance(), kNoStop},
  };
}

}  // namespace

bool PhoneFeatures::Join(PhoneFeatureRegistry& registry) {
  for (const Entry& entry : Features()) {
    if (!registry.Register(*entry.feature, entry.place)) {
      return false;
    }
  }
  ZLMirrorActionProcessor* mirror = Singleton<ZLMirrorActionProcessor>::Instance();
  mirror->SetProbeSender([](int blocks, Ipv4Address phoneIp, uint16_t port, Ipv4Address localIp) {
    return ZLNetworkManager::GetInstance()->SendProbeData(blocks, phoneIp, port, localIp);
  });
  mirror->SetAnnotationStopper([] { Singleton<AnnotationController>::Instance()->StopAnnotation(); });
  NotificationCenter::Instance()->AddObserver(kAllClientsDisconnectedNotification, mirror);
  AnnotationProtocolHandler* annotation = Singleton<AnnotationProtocolHandler>::Instance();
  NotificationCenter::Instance()->AddObserver(kClientDisconnectedNotification, annotation);
  // The PC mouse's strokes go to the phone through the annotation handler's link; a start asks
  // the slide show and the whiteboard program where it writes.
  Singleton<AnnotationController>::Instance()->UsePhone(annotation->Phone());
  Singleton<AnnotationController>::Instance()->UseSources(AnnotationSources::Product());
  // A slide show closes the picture windows before it starts.
  ZLPresenterActionProcessor::Instance()->SetPictureWindowCloser(
      [] { Singleton<PictureViewerController>::Instance()->DestroyPictureWindows(); });
  Singleton<ClientProtocolHandler>::Instance()->SetCloseButtonSwitch([](bool shown) {
    AnnotationController* controller = Singleton<AnnotationController>::Instance();
    if (shown) {
      controller->ShowCloseButton();
    } else {
      controller->HideCloseButton();
    }
  });

  // The recordings reach the stream server, the recording receiver and the whiteboard program
  // through the network manager; it saves into the recordings folder and reports every finished
  // save back.
  static NetworkRecorderServices* const recorderServices = new NetworkRecorderServices();
  ZLRecorderActionProcessor* recorder = Singleton<ZLRecorderActionProcessor>::Instance();
  recorder->SetServices(recorderServices);
  // The phone's disconnection ends the recording view the player shows.
  Singleton<ZLVideoDisplay>::Instance()->SetPhoneGoneCallback([recorder] { recorder->StopRecording(); });
  ZLNetworkManager* manager = ZLNetworkManager::GetInstance();
  manager->SetRecordFolderSource([recorder] { return recorder->RecordFolder(); });
  manager->SetRecordingSavedCallback(
      [recorder](const std::string& recording) { recorder->OnRecordingSaved(recording); });

  // Both live as long as the process, as the link does.
  static FileServer* const fileServer = new FileServer();
  static LocalCommandLink* const localCommands = new LocalCommandLink();
  NetworkController* network = Singleton<NetworkController>::Instance();
  network->AttachFileServer([] { return fileServer->Init(1); });
  // The local command peer drives the hotspot and the phone's session and reads their state.
  localCommands->UseControls(PhoneFeatureBindings::LocalCommands());
  network->AttachLocalCommandPort(localCommands);
  // The AirPlay receiver tells the phone through the AirPlay handler's link.
  Singleton<AirPlayController>::Instance()->UseNotices(Singleton<AirPlayProtocolHandler>::Instance()->Notices());
  // The AirPlay handler drives the AirPlay receiver.
  Singleton<AirPlayProtocolHandler>::Instance()->UseController(PhoneFeatureBindings::AirPlay());
  // The annotation handler drives the screen annotation.
  Singleton<AnnotationProtocolHandler>::Instance()->UseController(PhoneFeatureBindings::Annotation());
  // Android mirroring opens the video display; the stream server feeds it.
  Singleton<AndroidMirrorProtocolHandler>::Instance()->UseDisplay(PhoneFeatureBindings::VideoDisplay());
  ZLNetworkManager::GetInstance()->SetStreamSink(PhoneFeatureBindings::VideoStream());
  // The slide relay asks the whiteboard program and turns the annotation's page with it.
  Singleton<VNSlideProtocolHandler>::Instance()->UseWhiteboard(PhoneFeatureBindings::Whiteboard());
  // Byte 0xA0 moves the magnified view.
  Singleton<InputProtocolHandler>::Instance()->UseMagnifier(PhoneFeatureBindings::Magnifier());
  // File actions use the slide show and the whiteboard program; paths find its thumbnails.
  ZLFileActionProcessor::GetInstance()->UsePrograms(PhoneFeatureBindings::FilePrograms());
  PhoneFilePath::UseWhiteboardFolder(PhoneFeatureBindings::WhiteboardFolder());
  CLOG(INFO) << "phone features joined";
  return true;
}

void PhoneFeatures::GiveWindowMakers() {
  Singleton<WidgetFactory>::Instance()->SetWindowMakers(
      WidgetFactory::MakersOf<PictureWindow, ScreenAnnotation, HistoryPictureWindow, BlackboardPictureWindow>());
}
