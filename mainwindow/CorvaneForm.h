#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class ClickableLabel;
class SpinLabel;
class TextOverlayLabel;

// The controls of the main panel, laid out as the panel's designer form "CorvaneClass" names them.
// Texts set here are retranslated by Retranslate. GUI thread only.
class CorvaneForm {
 public:
  void Setup(QWidget* panel);
  void Retranslate();

  QStackedWidget* stackedWidget = nullptr;
  QStackedWidget* infoStackedWidget = nullptr;
  QStackedWidget* WiFiStackedWidget = nullptr;
  QStackedWidget* hotspotStackedWidget = nullptr;
  TextOverlayLabel* labelQRCode = nullptr;
  QLabel* labelWiFi = nullptr;
  QLabel* labelEthernetIcon = nullptr;
  QLabel* labelEthernetName = nullptr;
  QPushButton* networkSettingsButton = nullptr;
  QPushButton* hotspotFailedMsgButton = nullptr;
  QPushButton* pushButtonConnectionSetting = nullptr;
  QLabel* labelComputerNameSet = nullptr;
  QLabel* labelPasswordSet = nullptr;
  QCheckBox* checkBoxStartHotspot = nullptr;
  SpinLabel* labelStartingHotspot = nullptr;
  QLabel* labelHotspot = nullptr;
  QPushButton* howtoConnectButton = nullptr;
  // Across the foot of the QR page, in the error colour; hidden while nothing is wrong.
  QLabel* labelPortInUse = nullptr;
  QLabel* labelPhoneIcon = nullptr;
  QLabel* labelClientName = nullptr;
  QPushButton* pushButtonDisconnect = nullptr;
  QCheckBox* checkBoxAutoStart = nullptr;
  QComboBox* comboBoxLanguage = nullptr;
  ClickableLabel* labelCorvaneIcon = nullptr;
  QLabel* labelCorvaneVersion = nullptr;
  QPushButton* pushButtonCheckUpdate = nullptr;
  QLabel* labelLegalStatement = nullptr;

 private:
  void SetupAboutPage(QWidget* about);
  QLabel* Text(const char* name, QWidget* parent);
  QPushButton* LinkButton(const char* name, QWidget* parent);

  QWidget* panel_ = nullptr;
};
