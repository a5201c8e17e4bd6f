#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

// The one entry point through which features report usage events. Starts the analytics client on
// a thread of its own so that start-up never waits for the network, and sends every event from a
// short-lived thread of its own, so that no caller blocks on analytics. One instance
// (Singleton<UserAnalyticsManager>), never destroyed; every operation may be called from any thread.
class UserAnalyticsManager {
 public:
  // An event thread waits this long for the client's initialisation, then drops its event.
  static constexpr auto kInitWait = std::chrono::seconds(60);
  // Shut-down waits this long for events still being delivered and a client still starting.
  static constexpr auto kUnInitWait = std::chrono::seconds(2);

  UserAnalyticsManager() = default;
  UserAnalyticsManager(const UserAnalyticsManager&) = delete;
  UserAnalyticsManager& operator=(const UserAnalyticsManager&) = delete;

  void Init();
  // Waits briefly for events in flight and a start under way, and saves what is queued; a later Init
  // starts again.
  void UnInit();
  // Returns at once; the event is delivered from a thread of its own.
  void SendEvent(const std::string& eventName);
  // "Startup_Channel_" + channel, and on the first start also "Startup_Channel_First_" + channel.
  void SendStartupChannel(const std::string& channel, bool firstStart);

  void SendTavixProductInstallingCamera();
  void SendTavixProductInstallingVn3();
  void SendTavixProductInstallingVn5();
  void SendCollectionUserActivity();
  void SendToolPictureUpload();
  void SendConnectLaunchHotspotFailed();
  void SendConnectLaunchHotspotFailedApUnstarted();
  void SendConnectLaunchHotspotFailedApUnsupported();
  void SendConnectLaunchHotspotFailedException();
  void SendConnectLaunchHotspotFailedTimeout();
  void SendConnectLaunchHotspotSucceed();
  void SendConnectLaunchHotspotFailedCloseTips();
  void SendConnectLaunchHotspotFailedReboot();
  void SendConnectCloseCorvane();
  void SendConnectDownloadMobileTerminal();
  void SendConnectMinimum();
  void SendConnectOpenLocalDirectory();
  void SendConnectUserGuide();
  void SendAboutCheckUpdate();
  void SendSettingCloseStartup();
  void SendSettingOpenStartup();
  void SendConnectDisconnectConnection();
  void SendMainPageSwitchNewQRCode();
  void SendMainPageSwitchOldQRCode();
  void SendAboutOfficialWebsite();
  void SendAboutUpdate();
  void SendConnectModifyComputeName();
  void SendConnectModifyConnectedPasswd();
  void SendPicturePresent();
  void SendToolPicturePenClicked();
  void SendToolPictureUploadComment();
  void SendToolPictureUploadHistoryPageMove();
  void SendToolPictureUploadMove();
  void SendToolPictureUploadPageMove();
  void SendToolPictureUploadRotate();
  void SendToolPictureUploadZoomin();
  void SendToolPictureUploadZoomout();
  void SendToolPictureAnnotationToolBluePen();
  void SendToolPictureAnnotationToolRedPen();
  void SendToolPictureAnnotationToolYellowPen();
  void SendToolPictureAnnotationToolClear();
  void SendToolPictureAnnotationToolUndo();
  void SendUserGuideFirstClose();
  void SendUserGuideFirstInstalled();
  void SendUserGuideFirstPresent();
  void SendUserGuideSecondBack();
  void SendUserGuideSecondClose();
  void SendUserGuideSecondModifyComputerName();
  void SendUserGuideSecondModifyConnectedPasswd();
  void SendUserGuideSecondNext();
  void SendUserGuideSecondPresent();
  void SendUserGuideThirdNetworkConfig();
  void SendUserGuideThirdWithNetworkBack();
  void SendUserGuideThirdWithNetworkClose();
  void SendUserGuideThirdWithNetworkLaunchHotspot();
  void SendUserGuideThirdWithNetworkLaunchHotspotFail();
  void SendUserGuideThirdWithNetworkLaunchHotspotSucceed();
  void SendUserGuideThirdWithNetworkNext();
  void SendUserGuideThirdWithNetworkPresent();
  void SendUserGuideThirdWithNetworkSwitchToHotspotPage();
  void SendUserGuideThirdWithoutNetworkBack();
  void SendUserGuideThirdWithoutNetworkPresent();
  void SendUserGuideThirdWithoutNetworkLaunchHotspot();
  void SendUserGuideThirdWithoutNetworkLaunchHotspotFail();
  void SendUserGuideThirdWithoutNetworkLaunchHotspotSucceed();
  void SendUserGuideThirdWithoutNetworkNext();
  void SendUserGuideThirdWithoutNetworkSwitchToHotspotPage();
  void SendUserGuideFourthClose();
  void SendUserGuideFourthFinished();
  void SendUserGuideFourthNoList();
  void SendUserGuideFourthPresent();

 private:
  enum class InitState { kPending, kDone, kFailed };

  void InitThread();
  void ReportEvent(const std::string& eventName);

  std::mutex mutex_;
  std::condition_variable changed_;
  InitState initState_ = InitState::kPending;
  size_t eventsInFlight_ = 0;
  size_t initsRunning_ = 0;
};
