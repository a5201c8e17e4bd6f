#pragma once

#include <string>

// The catalogue of usage event names, shared by the main program and the elevated service, which
// sends some that the main program never does.
namespace AnalyticsEventNames {

// Prefixes: the distribution channel follows.
extern const std::string kStartupChannel;
extern const std::string kStartupChannelFirst;

// Sent by the main program.
extern const std::string kTavixProductInstallingCamera;
extern const std::string kTavixProductInstallingVn3;
extern const std::string kTavixProductInstallingVn5;
extern const std::string kCollectionUserActivity;
extern const std::string kToolPictureUpload;
extern const std::string kConnectLaunchHotspotFailed;
extern const std::string kConnectLaunchHotspotFailedAPUnstarted;
extern const std::string kConnectLaunchHotspotFailedAPUnspported;
extern const std::string kConnectLaunchHotspotFailedException;
extern const std::string kConnectLaunchHotspotFailedTimeout;
extern const std::string kConnectLaunchHotspotSucceed;
extern const std::string kConnectLaunchHotspotFailedCloseTips;
extern const std::string kConnectLaunchHotspotFailedReboot;
extern const std::string kConnectCloseCorvane;
extern const std::string kConnectDownloadMobileTerminal;
extern const std::string kConnectMinimum;
extern const std::string kConnectOpenLocalDirectory;
extern const std::string kConnectUserGuide;
extern const std::string kAboutCheckUpdate;
extern const std::string kSettingCloseStartup;
extern const std::string kSettingOpenStartup;
extern const std::string kConnectDisconnectConnection;
extern const std::string kMainPageSwitchNewQRCode;
extern const std::string kMainPageSwitchOldQRCode;
extern const std::string kAboutOfficalWebsite;
extern const std::string kAboutUpdate;
extern const std::string kConnectModifyComputeName;
extern const std::string kConnectModifyConnectedPasswd;
extern const std::string kPicturePresent;
extern const std::string kToolPicturePenClicked;
extern const std::string kToolPictureUploadComment;
extern const std::string kToolPictureUploadHistoryPageMove;
extern const std::string kToolPictureUploadMove;
extern const std::string kToolPictureUploadPageMove;
extern const std::string kToolPictureUploadRotate;
extern const std::string kToolPictureUploadZoomin;
extern const std::string kToolPictureUploadZoomout;
extern const std::string kToolPictureAnnotationToolBluePen;
extern const std::string kToolPictureAnnotationToolRedPen;
extern const std::string kToolPictureAnnotationToolYellowPen;
extern const std::string kToolPictureAnnotationToolClear;
extern const std::string kToolPictureAnnotationToolUndo;
extern const std::string kUserGuideFirstClose;
extern const std::string kUserGuideFirstInstalled;
extern const std::string kUserGuideFirstPresent;
extern const std::string kUserGuideSecondBack;
extern const std::string kUserGuideSecondClose;
extern const std::string kUserGuideSecondModifyComputerName;
extern const std::string kUserGuideSecondModifyConnectedPasswd;
extern const std::string kUserGuideSecondNext;
extern const std::string kUserGuideSecondPresent;
extern const std::string kUserGuideThirdNetworkConfig;
extern const std::string kUserGuideThirdWithNetworkBack;
extern const std::string kUserGuideThirdWithNetworkClose;
extern const std::string kUserGuideThirdWithNetworkLaunchHotspot;
extern const std::string kUserGuideThirdWithNetworkLaunchHotspotFail;
extern const std::string kUserGuideThirdWithNetworkLaunchHotspotSucceed;
extern const std::string kUserGuideThirdWithNetworkNext;
extern const std::string kUserGuideThirdWithNetworkPresent;
extern const std::string kUserGuideThirdWithNetworkSwitchToHotspotPage;
extern const std::string kUserGuideThirdWithoutNetworkBack;
extern const std::string kUserGuideThirdWithoutNetworkPresent;
extern const std::string kUserGuideThirdWithoutNetworkLaunchHotspot;
extern const std::string kUserGuideThirdWithoutNetworkLaunchHotspotFail;
extern const std::string kUserGuideThirdWithoutNetworkLaunchHotspotSucceed;
extern const std::string kUserGuideThirdWithoutNetworkNext;
extern const std::string kUserGuideThirdWithoutNetworkSwitchToHotspotPage;
extern const std::string kUserGuideFourthClose;
extern const std::string kUserGuideFourthFinished;
extern const std::string kUserGuideFourthNoList;
extern const std::string kUserGuideFourthPresent;

// Sent only by the elevated service, or by no program of this release.
extern const std::string kCollection360Setup;
extern const std::string kCollectionLieBaoWiFiLaunch;
extern const std::string kCollectionLieBaoWiFiSetup;
extern const std::string kConnectLaunchHotspotFailedRestartHotspot;
extern const std::string kCrashCorvane;
extern const std::string kCrashCorvaneService;
extern const std::string kDeepFreezeFreeze;
extern const std::string kDeepFreezeInstall;
extern const std::string kInstallerAddFirewallRuleFailed;
extern const std::string kSettingCloseNetworkSharing;
extern const std::string kSettingOpenNetworkSharing;
extern const std::string kToolPictureUploadClose;
extern const std::string kToolSigninVn5;
extern const std::string kUserGuideFirstNext;
extern const std::string kUserGuideFirstSkip;
extern const std::string kUserGuideThirdLaunchHotspotClose;
extern const std::string kUserGuideThirdLaunchHotspotFailed;
extern const std::string kUserGuideThirdLaunchHotspotRebootPC;
extern const std::string kUserGuideThirdLaunchHotspotRestart;
extern const std::string kUserGuideThirdLaunchHotspotSucceed;
extern const std::string kUserGuideThirdWithoutNetworkClose;
extern const std::string kSettingLanguageArabic;
extern const std::string kSettingLanguageBulgarian;
extern const std::string kSettingLanguageBosnian;
extern const std::string kSettingLanguageSimplifiedChinese;
extern const std::string kSettingLanguageCzech;
extern const std::string kSettingLanguageGerman;
extern const std::string kSettingLanguageEstonian;
extern const std::string kSettingLanguageGreek;
extern const std::string kSettingLanguageEnglish;
extern const std::string kSettingLanguageSpanish;
extern const std::string kSettingLanguageCroatian;
extern const std::string kSettingLanguageHungarian;
extern const std::string kSettingLanguageItalian;
extern const std::string kSettingLanguageKazakhstan;
extern const std::string kSettingLanguageLithuanian;
extern const std::string kSettingLanguageLatvian;
extern const std::string kSettingLanguagePolish;
extern const std::string kSettingLanguagePortuguese;
extern const std::string kSettingLanguageRomanian;
extern const std::string kSettingLanguageRussian;
extern const std::string kSettingLanguageSlovak;
extern const std::string kSettingLanguageSlovenian;
extern const std::string kSettingLanguageTurkish;
extern const std::string kSettingLanguageTraditionalChinese;
extern const std::string kSettingLanguageUkrainian;

}  // namespace AnalyticsEventNames
