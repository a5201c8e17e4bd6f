#include "startup/PhoneFeatures.h"

#include <vector>

#include "companions/local/LocalCommandLink.h"
#include "companions/whiteboard/VNController.h"
#include "companions/whiteboard/VNRemoteProtocolHandler.h"
#include "core/gui/WidgetFactory.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/Singleton.h"
#include "media/AirPlayController.h"
#include "media/AirPlayProtocolHandler.h"
#include "media/ZLMirrorActionProcessor.h"
#include "media/ZLRecorderActionProcessor.h"
#include "media/ZLVideoDisplay.h"
#include "phone/features/fileaction/PhoneFilePath.h"
#include "phone/features/fileaction/ZLFileActionProcessor.h"
#include "phone/features/filetransfer/FileServer.h"
#include "phone/features/filetransfer/FileTransferProtocolHandler.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "phone/features/input/InputProtocolHandler.h"
#include "phone/features/netmgr/AndroidMirrorProtocolHandler.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/features/vnslide/VNSlideProtocolHandler.h"
#include "phone/link/client/ClientProtocolHandler.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "picture/blackboard/BlackboardPictureWindow.h"
#include "picture/show/ZLPictureShowHandler.h"
#include "picture/viewer/HistoryPictureWindow.h"
#include "picture/viewer/PictureCompanions.h"
#include "picture/viewer/PictureViewerController.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"
#include "picture/viewer/PictureWindow.h"
#include "platform/log/Log.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"
#include "presenter/annotation/ScreenAnnotation.h"
#include "presenter/overlays/LaserPenController.h"
#include "presenter/overlays/MaskWindowController.h"
#include "presenter/overlays/ScreenMagnifier.h"
#include "presenter/overlays/ZLSpotlightHandler.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "startup/AnnotationSources.h"
#include "startup/NetworkRecorderServices.h"
#include "startup/PhoneFeatureBindings.h"
#include "startup/PictureCompanionBindings.h"
#include "startup/PicturePresenterBindings.h"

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

using Feature = PhoneFeatures::Feature;

template <class Handler>
PhoneFeature* SingletonFeature() {
  return Singleton<Handler>::Instance();
}

// A feature is made only when it is joined.
struct FeatureEntry {
  Feature name;
  PhoneFeature* (*feature)();
  StopPlace place;
};

std::vector<FeatureEntry> FeatureEntries() {
  return {
      {Feature::kClient, SingletonFeature<ClientProtocolHandler>, kNoStop},
      {Feature::kInput, SingletonFeature<InputProtocolHandler>, kNoStop},
      {Feature::kMirror, SingletonFeature<ZLMirrorActionProcessor>, kNoStop},
      {Feature::kPresenter, []() -> PhoneFeature* { return ZLPresenterActionProcessor::Instance(); }, kNoStop},
      {Feature::kSlides, SingletonFeature<VNSlideProtocolHandler>, kNoStop},
      {Feature::kFileAction, []() -> PhoneFeature* { return ZLFileActionProcessor::GetInstance(); }, kNoStop},
      {Feature::kAnnotation, SingletonFeature<AnnotationProtocolHandler>, kAnnotation},
      {Feature::kRecorder, SingletonFeature<ZLRecorderActionProcessor>, kRecordings},
      {Feature::kSpotlight, SingletonFeature<ZLSpotlightHandler>, kSpotlight},
      {Feature::kPictureShow, SingletonFeature<ZLPictureShowHandler>, kNoStop},
      {Feature::kLaserPen, SingletonFeature<LaserPenController>, kLaserPen},
      {Feature::kMagnifier, SingletonFeature<ScreenMagnifier>, kMagnifier},
      {Feature::kMask, SingletonFeature<MaskWindowController>, kNoStop},
      {Feature::kPictureViewer, SingletonFeature<PictureViewerProtocolHandler>, kPictureViewer},
      {Feature::kFileTransfer, []() -> PhoneFeature* { return FileTransferProtocolHandler::GetInstance(); },
       kFileTransfers},
      {Feature::kAirPlay, SingletonFeature<AirPlayProtocolHandler>, kAirPlay},
      {Feature::kAndroidMirror, SingletonFeature<AndroidMirrorProtocolHandler>, kAndroidMirror},
      {Feature::kWhiteboardRemote, SingletonFeature<VNRemoteProtocolHandler>, kNoStop},
  };
}

}  // namespace

bool PhoneFeatures::Join(PhoneFeatureRegistry& registry) {
  Features all;
  for (const FeatureEntry& entry : FeatureEntries()) {
    all.insert(entry.name);
  }
  if (!Join(registry, all)) {
    return false;
  }
  // Both live as long as the process, as the link does.
  static FileServer* const fileServer = new FileServer();
  static LocalCommandLink* const localCommands = new LocalCommandLink();
  NetworkController* network = Singleton<NetworkController>::Instance();
  network->AttachFileServer([] { return fileServer->Init(1); }, FileServer::kPort);
  // The local command peer drives the hotspot and the phone's session and reads their state.
  localCommands->UseControls(PhoneFeatureBindings::LocalCommands());
  network->AttachLocalCommandPort(localCommands);
  return true;
}

bool PhoneFeatures::Join(PhoneFeatureRegistry& registry, const Features& features) {
  const auto has = [&features](Feature feature) { return features.count(feature) != 0; };
  for (const FeatureEntry& entry : FeatureEntries()) {
    if (has(entry.name) && !registry.Register(*entry.feature(), entry.place)) {
      return false;
    }
  }
  // The file, stream and recording servers serve the phone of the features' link and answer it.
  PhoneFileLink::Use(&registry.Link());
  if (has(Feature::kMirror)) {
    ZLMirrorActionProcessor* mirror = Singleton<ZLMirrorActionProcessor>::Instance();
    // The mirror's bandwidth probe goes out through the network manager; its stream ends with the
    // last phone.
    mirror->SetProbeSender([](int blocks, Ipv4Address phoneIp, uint16_t port, Ipv4Address localIp) {
      return ZLNetworkManager::GetInstance()->SendProbeData(blocks, phoneIp, port, localIp);
    });
    NotificationCenter::Instance()->AddObserver(kAllClientsDisconnectedNotification, mirror);
  }
  if (has(Feature::kMirror) && has(Feature::kAnnotation)) {
    // The mirror ends the screen annotation.
    Singleton<ZLMirrorActionProcessor>::Instance()->SetAnnotationStopper(
        [] { Singleton<AnnotationController>::Instance()->StopAnnotation(); });
  }
  if (has(Feature::kAnnotation)) {
    AnnotationProtocolHandler* annotation = Singleton<AnnotationProtocolHandler>::Instance();
    NotificationCenter::Instance()->AddObserver(kClientDisconnectedNotification, annotation);
    // The PC mouse's strokes go to the phone through the annotation handler's link; a start asks
    // the slide show and the whiteboard program where it writes.
    Singleton<AnnotationController>::Instance()->UsePhone(annotation->Phone());
    Singleton<AnnotationController>::Instance()->UseSources(AnnotationSources::Product());
    // The annotation handler drives the screen annotation.
    annotation->UseController(PhoneFeatureBindings::Annotation());
  }
  if (has(Feature::kPresenter) && has(Feature::kPictureViewer)) {
    // A slide show closes the picture windows before it starts.
    ZLPresenterActionProcessor::Instance()->SetPictureWindowCloser(
        [] { Singleton<PictureViewerController>::Instance()->DestroyPictureWindows(); });
  }
  if (has(Feature::kClient)) {
    // The connection the phone logged in on lives as long as its session, however long the
    // phone stays silent on it; other connections are cut after the command server's idle limit.
    Singleton<NetworkController>::Instance()->SetIdleExemption(
        [](uint64_t connection) { return Singleton<ClientProtocolHandler>::Instance()->IsLoginConnection(connection); });
  }
  if (has(Feature::kClient) && has(Feature::kAnnotation)) {
    // The session shows and hides the annotation's close button.
    Singleton<ClientProtocolHandler>::Instance()->SetCloseButtonSwitch([](bool shown) {
      AnnotationController* controller = Singleton<AnnotationController>::Instance();
      if (shown) {
        controller->ShowCloseButton();
      } else {
        controller->HideCloseButton();
      }
    });
  }
  if (has(Feature::kRecorder)) {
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
  }
  if (has(Feature::kAirPlay)) {
    // The AirPlay receiver tells the phone through the AirPlay handler's link.
    Singleton<AirPlayController>::Instance()->UseNotices(
        PhoneFeatureBindings::AirPlayNoticesOf(*Singleton<AirPlayProtocolHandler>::Instance()));
    // The AirPlay handler drives the AirPlay receiver.
    Singleton<AirPlayProtocolHandler>::Instance()->UseController(PhoneFeatureBindings::AirPlay());
  }
  if (has(Feature::kAndroidMirror)) {
    // Android mirroring opens the video display; the stream server feeds it.
    Singleton<AndroidMirrorProtocolHandler>::Instance()->UseDisplay(PhoneFeatureBindings::VideoDisplay());
    ZLNetworkManager::GetInstance()->SetStreamSink(PhoneFeatureBindings::VideoStream());
  }
  if (has(Feature::kSlides)) {
    // The slide relay asks the whiteboard program and turns the annotation's page with it.
    Singleton<VNSlideProtocolHandler>::Instance()->UseWhiteboard(PhoneFeatureBindings::Whiteboard());
  }
  // The whiteboard link tells the picture viewers, and the phone through the two whiteboard handlers.
  Singleton<VNController>::Instance()->UseOutward(
      PhoneFeatureBindings::WhiteboardLink(has(Feature::kSlides), has(Feature::kWhiteboardRemote)));
  // The picture windows and the picture handler reach the whiteboard and document-camera programs,
  // and the screen annotation and image cache of the presenter tools.
  PictureCompanions::Bind(PictureCompanionBindings::Product());
  PicturePresenterTools::Bind(PicturePresenterBindings::Product());
  if (has(Feature::kPictureShow)) {
    // A picture show's photos go to the whiteboard program when the phone asks and it runs.
    Singleton<ZLPictureShowHandler>::Instance()->UseWhiteboard(PhoneFeatureBindings::PictureShowWhiteboard());
  }
  if (has(Feature::kInput)) {
    // Byte 0xA0 moves the magnified view.
    Singleton<InputProtocolHandler>::Instance()->UseMagnifier(PhoneFeatureBindings::Magnifier());
  }
  if (has(Feature::kFileAction)) {
    // File actions use the slide show and the whiteboard program; paths find its thumbnails.
    ZLFileActionProcessor::GetInstance()->UsePrograms(PhoneFeatureBindings::FilePrograms());
    PhoneFilePath::UseWhiteboardFolder(PhoneFeatureBindings::WhiteboardFolder());
  }
  CLOG(INFO) << "phone features joined";
  return true;
}

void PhoneFeatures::GiveWindowMakers() {
  Singleton<WidgetFactory>::Instance()->SetWindowMakers(
      WidgetFactory::MakersOf<PictureWindow, ScreenAnnotation, HistoryPictureWindow, BlackboardPictureWindow>());
  // Makes the board photo viewer here, on the GUI thread, where the upload results it receives are
  // delivered.
  PictureCompanionBindings::ConnectUploads();
}
