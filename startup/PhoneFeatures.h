#pragma once

#include <set>

class PhoneFeatureRegistry;

// The features the phone drives, built and joined to the phone link: each registers its acts and
// byte commands with the registry and its place in the stop order; the file transfer and local
// command servers are attached to the link, and the link's few callbacks into features, and the
// features' calls into each other, are bound.
// Start-up thread, once, before the network starts.
class PhoneFeatures {
 public:
  // The features by their handler.
  enum class Feature {
    kClient,            // ClientProtocolHandler
    kInput,             // InputProtocolHandler
    kMirror,            // ZLMirrorActionProcessor
    kPresenter,         // ZLPresenterActionProcessor
    kSlides,            // VNSlideProtocolHandler
    kFileAction,        // ZLFileActionProcessor
    kAnnotation,        // AnnotationProtocolHandler
    kRecorder,          // ZLRecorderActionProcessor
    kSpotlight,         // ZLSpotlightHandler
    kPictureShow,       // ZLPictureShowHandler
    kLaserPen,          // LaserPenController
    kMagnifier,         // ScreenMagnifier
    kMask,              // MaskWindowController
    kPictureViewer,     // PictureViewerProtocolHandler
    kFileTransfer,      // FileTransferProtocolHandler
    kAirPlay,           // AirPlayProtocolHandler
    kAndroidMirror,     // AndroidMirrorProtocolHandler
    kWhiteboardRemote,  // VNRemoteProtocolHandler
  };
  using Features = std::set<Feature>;

  // Every feature, and the program's file transfer and local command servers attached to the
  // link. False when a feature claims what another one takes: start-up must not go on.
  static bool Join(PhoneFeatureRegistry& registry);
  // Only `features`, in their stop places; a call between two features is bound only when both
  // are there. Attaches no server: a host that joins some features keeps its own ports.
  static bool Join(PhoneFeatureRegistry& registry, const Features& features);
  // The window classes of the picture viewer and the presenter tools, for the widget factory.
  static void GiveWindowMakers();
};
