#pragma once

#include <QString>
#include <QWidget>

#include "ui/PanelLinks.h"
#include "ui/UserGuideForm.h"

class HotspotStatusManager;

// The first-run guide: four pages that walk a new user through connecting a phone (get the app,
// name the computer and set its password, put phone and computer on one network, connect). It is
// the body of a modal message box, which it accepts with okClicked() and rejects with
// cancleClicked(). The page stack starts on the second page; showFirstPage() moves it to the first.
// GUI thread only.
class UserGuideWidget : public QWidget {
  Q_OBJECT

 public:
  // The app version the first page asks for.
  static constexpr const char* kRequiredAppVersion = "2.0.7";

  // `closingSource` (may be null): an object whose closeWidget() signal closes the guide.
  UserGuideWidget(PanelLinks links, QObject* closingSource, QWidget* parent = nullptr);
  ~UserGuideWidget() override;

  void showFirstPage();
  int currentPageIndex() const;
  bool isWithNetworkPage() const;
  bool isWithoutNetworkPage() const;

 signals:
  void okClicked();
  void cancleClicked();
  void scanQRCodeButtonClicked();

 protected slots:
  void onInstalledButtonRelease();
  void onPreviousButton2Release();
  void onNextButton2Release();
  void onPreviousButton3Release();
  void onNextButton3Release();
  void onComputerNameEdited();
  void onHotspotCheckboxChanged(int state);
  void onFinishButton4Clicked();
  void onStackWidgetChanged(int index);
  void onScanQRCodeClicked();
  void onShowOpenHotspotPage();
  void onShowWiFiPage();
  void onClientConnected();
  void onNetworkSettingClicked();
  void onOpenHotspotSucceed();
  void onStartupWifiFailed(int state);
  void OnHotspotInfoChanged();

 private:
  enum Card { kOnlineCard = 0, kOfflineCard = 1, kHotspotOffCard = 2, kHotspotOnCard = 3 };
  enum Page { kAppPage = 0, kNamePage = 1, kNetworkPage = 2, kConnectPage = 3 };

  QString editedComputerName() const;
  // Sets the enclosing message box's title to "User Guide(n/4)" for `page`, then shows it.
  void GoToPage(int page);
  void ShowHotspotNameTip();
  void ConnectSignals(QObject* closingSource);

  PanelLinks links_;
  UserGuideForm form_;
  HotspotStatusManager* firstManager_ = nullptr;
  HotspotStatusManager* secondManager_ = nullptr;
  bool firstArrivalOnNetworkPage_ = true;
  bool withNetwork_ = false;
};
