#pragma once

#include <QCoreApplication>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

// The first-run guide's widgets: a progress strip over four pages, the third with four network
// cards. Built once into the guide; the guide wires them. Its texts are translated in the guide's
// context "UserGuide". GUI thread only.
struct UserGuideForm {
  Q_DECLARE_TR_FUNCTIONS(UserGuide)

 public:
  // The progress strip's line width, also the overlay pages' top offset.
  static constexpr int kProgressLineWidth = 3;

  void Build(QWidget* guide);

  QStackedWidget* progressStackedWidget = nullptr;
  QStackedWidget* stackedWidget = nullptr;
  QStackedWidget* networkStackedWidget = nullptr;

  // Page 1
  QLabel* versionTipLabel = nullptr;
  QLabel* labelIcon = nullptr;
  QPushButton* pushButton1Installed = nullptr;
  // Page 2
  QLineEdit* lineEditComputerName = nullptr;
  QLabel* emptyComputerNameHint = nullptr;
  QLineEdit* lineEditPassword = nullptr;
  QPushButton* pushButton2Previous = nullptr;
  QPushButton* pushButton2Next = nullptr;
  // Page 3
  QPushButton* gotoHotspotButton1 = nullptr;
  QPushButton* gotoHotspotButton2 = nullptr;
  QPushButton* networkSettingButton = nullptr;
  QCheckBox* checkBoxStartHotspot1 = nullptr;
  QPushButton* gotoWiFiPageButton1 = nullptr;
  QCheckBox* checkBoxStartHotspot2 = nullptr;
  QLabel* hotspotName = nullptr;
  QLabel* hotspotPassword = nullptr;
  QLabel* hotspotNameTip = nullptr;
  QPushButton* gotoWiFiPageButton2 = nullptr;
  QPushButton* pushButton3Previous = nullptr;
  QPushButton* pushButton3Next = nullptr;
  // Page 4
  QLabel* page4ComputerName = nullptr;
  QPushButton* scanQRCodeButton = nullptr;
  QPushButton* pushButton4Finish = nullptr;

 private:
  QWidget* BuildProgressStrip(QWidget* guide);
  QWidget* BuildAppPage();
  QWidget* BuildNamePage();
  QWidget* BuildNetworkPage();
  QWidget* BuildOnlineCard();
  QWidget* BuildOfflineCard();
  QWidget* BuildHotspotOffCard();
  QWidget* BuildHotspotOnCard();
  QWidget* BuildConnectPage();
};
