#include "ui/UserGuideForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/GuidePageParts.h"
#include "ui/LineEdit.h"

namespace {

constexpr int kFieldMaxLength = 16;

QWidget* MakePage(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  return page;
}

QLabel* MakeLabel(const char* name, const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(style);
  return label;
}

QLabel* MakePicture(const char* name, const QString& resource, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(QPixmap(resource));
  return label;
}

QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QPushButton* MakeForwardButton(const char* name, const QString& text, QWidget* parent) {
  QPushButton* button = MakeButton(name, text, parent);
  button->setMinimumSize(88, 24);
  button->setProperty("stylesheet", 1);
  return button;
}

QPushButton* MakeBackButton(const char* name, const QString& text, QWidget* parent) {
  QPushButton* button = MakeButton(name, text, parent);
  button->setMinimumSize(88, 24);
  button->setStyleSheet(
      "QPushButton { color: white; font: 14px \"微软雅黑\"; background-color: rgb(55, 56, 59); border: none; }"
      "QPushButton:pressed { color: rgba(111, 112, 114, 76); }");
  return button;
}

QPushButton* MakeLinkButton(const char* name, const QString& text, QWidget* parent, bool withBackground = true) {
  QPushButton* button = MakeButton(name, text, parent);
  button->setStyleSheet(
      QString("QPushButton { color: rgb(0, 150, 255); font: 14px \"微软雅黑\"; border: none; %1 }"
              "QPushButton:pressed { color: rgba(0, 150, 255, 76); }")
          .arg(withBackground ? "background-color: rgb(55, 56, 59);" : "background: transparent;"));
  return button;
}

QLineEdit* MakeField(const char* name, QWidget* parent) {
  auto* field = new LineEdit(parent);
  field->setObjectName(name);
  field->setMinimumSize(240, 33);
  field->setMaximumSize(250, 33);
  field->setMaxLength(kFieldMaxLength);
  field->setStyleSheet("background-color: white; border: 1px solid rgb(223, 224, 224); font: 14px;");
  // The text colours come from the palette: a style sheet's "color" would draw the hint
  // ("optional") in the typed text's colour too, where it reads as a password already set. The
  // hint takes the grey of the program's secondary texts.
  QPalette colours = field->palette();
  colours.setColor(QPalette::Text, QColor(34, 34, 34));
  colours.setColor(QPalette::PlaceholderText, QColor(155, 156, 157));
  field->setPalette(colours);
  return field;
}

QCheckBox* MakeSwitch(const char* name, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  box->setCursor(Qt::PointingHandCursor);
  return box;
}

QFrame* MakeLine(QWidget* parent, const QString& style) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setLineWidth(UserGuideForm::kProgressLineWidth);
  line->setStyleSheet(style);
  return line;
}

// A network card: the panel on top, the line of texts and links under it.
QWidget* MakeCard(const char* name, QWidget** panel, QHBoxLayout** below) {
  QWidget* card = MakePage(name);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(0, 0, 0, 0);
  *panel = new QWidget(card);
  (*panel)->setMinimumSize(407, 184);
  (*panel)->setAttribute(Qt::WA_StyledBackground);
  (*panel)->setStyleSheet("background-color: rgb(51, 52, 55);");
  layout->addWidget(*panel);
  *below = new QHBoxLayout;
  layout->addLayout(*below);
  return card;
}

// The title, the explanation and the row of Previous/Next buttons around a page's own content.
QVBoxLayout* PageLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(30, 16, 30, 16);
  return layout;
}

QHBoxLayout* ButtonRow(QPushButton* previous, QPushButton* next) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  if (previous != nullptr) {
    row->addWidget(previous);
  }
  row->addWidget(next);
  return row;
}

}  // namespace

void UserGuideForm::Build(QWidget* guide) {
  guide->resize(500, 355);
  guide->setMaximumSize(500, 359);
  guide->setStyleSheet("background-color:rgb(55, 56, 59)");
  auto* layout = new QVBoxLayout(guide);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(BuildProgressStrip(guide));
  stackedWidget = new QStackedWidget(guide);
  stackedWidget->setObjectName("stackedWidget");
  stackedWidget->addWidget(BuildAppPage());
  stackedWidget->addWidget(BuildNamePage());
  stackedWidget->addWidget(BuildNetworkPage());
  stackedWidget->addWidget(BuildConnectPage());
  layout->addWidget(stackedWidget);
  progressStackedWidget->setCurrentIndex(0);
  stackedWidget->setCurrentIndex(1);
  networkStackedWidget->setCurrentIndex(3);
}

QWidget* UserGuideForm::BuildProgressStrip(QWidget* guide) {
  progressStackedWidget = new QStackedWidget(guide);
  progressStackedWidget->setObjectName("progressStackedWidget");
  progressStackedWidget->setMaximumHeight(kProgressLineWidth);
  for (int page = 0; page < 4; ++page) {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (int line = 0; line < 4; ++line) {
      row->addWidget(MakeLine(strip, line <= page ? "color: rgb(0, 150, 255);" : "color: rgba(0, 150, 255, 76);"));
    }
    progressStackedWidget->addWidget(strip);
  }
  return progressStackedWidget;
}

QWidget* UserGuideForm::BuildAppPage() {
  QWidget* page = MakePage("userGuide1");
  QVBoxLayout* layout = PageLayout(page);
  layout->addWidget(MakeGuideTitle("label", tr("1. App download for Mobile Device"), page));
  versionTipLabel = MakeGuideText("versionTipLabel", QString(), page);
  layout->addWidget(versionTipLabel);
  labelIcon = new QLabel(page);
  labelIcon->setObjectName("labelIcon");
  labelIcon->setFixedSize(145, 145);
  labelIcon->setScaledContents(true);
  layout->addWidget(labelIcon, 0, Qt::AlignHCenter);
  layout->addStretch();
  pushButton1Installed = MakeForwardButton("pushButton1Installed", tr("Next"), page);
  layout->addLayout(ButtonRow(nullptr, pushButton1Installed));
  return page;
}

QWidget* UserGuideForm::BuildNamePage() {
  QWidget* page = MakePage("userGuide2");
  QVBoxLayout* layout = PageLayout(page);
  layout->addWidget(MakeGuideTitle("label_5", tr("2. Set Computer Name and Password"), page));
  layout->addWidget(MakeGuideText("label_23", tr("Set the password to prevent misconnection"), page));
  layout->addStretch();
  const QString fieldLabelStyle = "font: 14px \"微软雅黑\"; color: rgb(189, 190, 191);";
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  QLabel* nameLabel = MakeLabel("label_6", tr("Computer Name"), fieldLabelStyle, page);
  nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lineEditComputerName = MakeField("lineEditComputerName", page);
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(lineEditComputerName, 0, 1);
  emptyComputerNameHint = MakeLabel("emptyComputerNameHint", tr("Computer name cannot be empty"),
                                    "font: 13px \"微软雅黑\"; color: rgb(216, 25, 48);", page);
  emptyComputerNameHint->hide();
  grid->addWidget(emptyComputerNameHint, 1, 1);
  QLabel* passwordLabel = MakeLabel("label_7", tr("Password"), fieldLabelStyle, page);
  passwordLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lineEditPassword = MakeField("lineEditPassword", page);
  lineEditPassword->setPlaceholderText(tr("optional"));
  grid->addWidget(passwordLabel, 2, 0);
  grid->addWidget(lineEditPassword, 2, 1);
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);
  layout->addStretch();
  pushButton2Previous = MakeBackButton("pushButton2Previous", tr("Previous"), page);
  pushButton2Next = MakeForwardButton("pushButton2Next", tr("Next"), page);
  layout->addLayout(ButtonRow(pushButton2Previous, pushButton2Next));
  return page;
}

QWidget* UserGuideForm::BuildNetworkPage() {
  QWidget* page = MakePage("userGuide3");
  QVBoxLayout* layout = PageLayout(page);
  layout->addWidget(MakeGuideTitle("label_8", tr("3. Set the network"), page));
  layout->addWidget(
      MakeGuideText("label_9", tr("Computer and the mobile device need to be connected in the same network."), page));
  networkStackedWidget = new QStackedWidget(page);
  networkStackedWidget->setObjectName("networkStackedWidget");
  networkStackedWidget->addWidget(BuildOnlineCard());
  networkStackedWidget->addWidget(BuildOfflineCard());
  networkStackedWidget->addWidget(BuildHotspotOffCard());
  networkStackedWidget->addWidget(BuildHotspotOnCard());
  layout->addWidget(networkStackedWidget);
  pushButton3Previous = MakeBackButton("pushButton3Previous", tr("Previous"), page);
  pushButton3Next = MakeForwardButton("pushButton3Next", tr("Next"), page);
  layout->addLayout(ButtonRow(pushButton3Previous, pushButton3Next));
  return page;
}

QWidget* UserGuideForm::BuildOnlineCard() {
  QWidget* panel = nullptr;
  QHBoxLayout* below = nullptr;
  QWidget* card = MakeCard("page_5", &panel, &below);
  auto* row = new QHBoxLayout(panel);
  row->addWidget(MakeLabel("label_10", tr("With Wi-Fi "), "color: white; font: 16px \"微软雅黑\";", panel));
  row->addWidget(
      MakeGuideText("label_11", tr("connect the mobile device and the computer into the same WI-FI."), panel), 1);
  below->addWidget(MakeGuideText("label_3", tr("Without Wi-Fi?"), card));
  gotoHotspotButton1 = MakeLinkButton("gotoHotspotButton1", tr("Start hotspot"), card);
  below->addWidget(gotoHotspotButton1);
  below->addStretch();
  return card;
}

QWidget* UserGuideForm::BuildOfflineCard() {
  QWidget* panel = nullptr;
  QHBoxLayout* below = nullptr;
  QWidget* card = MakeCard("page_6", &panel, &below);
  auto* column = new QVBoxLayout(panel);
  column->addWidget(MakePicture("label_24", ":/fixed/Resources/network_unavailable.png", panel), 0, Qt::AlignHCenter);
  column->addWidget(MakeGuideText("label_25", tr("The computer is offline"), panel), 0, Qt::AlignHCenter);
  networkSettingButton = MakeLinkButton("networkSettingButton", tr("Network settings"), panel, false);
  column->addWidget(networkSettingButton, 0, Qt::AlignHCenter);
  below->addWidget(MakeGuideText("label_20", tr("Without Wi-Fi?"), card));
  gotoHotspotButton2 = MakeLinkButton("gotoHotspotButton2", tr("Start hotspot"), card);
  below->addWidget(gotoHotspotButton2);
  below->addStretch();
  return card;
}

QWidget* UserGuideForm::BuildHotspotOffCard() {
  QWidget* panel = nullptr;
  QHBoxLayout* below = nullptr;
  QWidget* card = MakeCard("page_8", &panel, &below);
  auto* column = new QVBoxLayout(panel);
  auto* top = new QHBoxLayout;
  top->addWidget(MakeLabel("label_31", tr("Connect to hotspot"), "color: white; font: 16px \"微软雅黑\";", panel));
  top->addStretch();
  checkBoxStartHotspot1 = MakeSwitch("checkBoxStartHotspot1", panel);
  top->addWidget(checkBoxStartHotspot1);
  column->addLayout(top);
  auto* row = new QHBoxLayout;
  row->addWidget(MakePicture("label_26", ":/fixed/Resources/network_hotspot.png", panel));
  row->addWidget(MakeGuideText("label_12", tr("Mobile device connect to hotspot"), panel), 1);
  column->addLayout(row);
  const QString grey = "color: rgb(153, 153, 153); font: 14px \"微软雅黑\";";
  below->addWidget(MakeLabel("label_22", tr("It is recommended to "), grey, card));
  gotoWiFiPageButton1 = MakeLinkButton("gotoWiFiPageButton1", tr("use Wi-Fi"), card);
  below->addWidget(gotoWiFiPageButton1);
  below->addWidget(MakeLabel("label_4", tr(", as more stable "), grey, card));
  below->addStretch();
  return card;
}

QWidget* UserGuideForm::BuildHotspotOnCard() {
  QWidget* panel = nullptr;
  QHBoxLayout* below = nullptr;
  QWidget* card = MakeCard("page_7", &panel, &below);
  auto* column = new QVBoxLayout(panel);
  auto* top = new QHBoxLayout;
  top->addWidget(MakeLabel("label_29", tr("Connect to hotspot"), "color: white; font: 16px \"微软雅黑\";", panel));
  top->addStretch();
  checkBoxStartHotspot2 = MakeSwitch("checkBoxStartHotspot2", panel);
  top->addWidget(checkBoxStartHotspot2);
  column->addLayout(top);
  const QString rowStyle = "color: rgb(223, 224, 224); font: 14px \"微软雅黑\";";
  const QString underline = "color: rgb(82, 83, 86);";
  auto addRow = [&](const char* labelName, const QString& text, const char* valueName) {
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(labelName, text, rowStyle, panel));
    QLabel* value = MakeLabel(valueName, QString(), rowStyle, panel);
    row->addWidget(value, 1);
    column->addLayout(row);
    auto* line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(underline);
    column->addWidget(line);
    return value;
  };
  hotspotName = addRow("label_28", tr("Hotspot name:"), "hotspotName");
  hotspotPassword = addRow("label_30", tr("Hotspot password:"), "hotspotPassword");
  hotspotNameTip = MakeLabel("hotspotNameTip", QString(), "color: rgb(148, 149, 150); font: 13px \"微软雅黑\";", panel);
  hotspotNameTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  hotspotNameTip->setWordWrap(true);
  hotspotNameTip->setMinimumHeight(40);
  column->addWidget(hotspotNameTip);
  gotoWiFiPageButton2 = MakeLinkButton("gotoWiFiPageButton2", tr("Connect to Wi-Fi"), card);
  below->addWidget(gotoWiFiPageButton2);
  below->addStretch();
  return card;
}

QWidget* UserGuideForm::BuildConnectPage() {
  QWidget* page = MakePage("userGuide4");
  QVBoxLayout* layout = PageLayout(page);
  layout->addWidget(MakeGuideTitle("label_14", tr("4. Connect"), page));
  auto* row = new QHBoxLayout;
  auto* phone = new QWidget(page);
  phone->setObjectName("widget_2");
  phone->setFixedSize(113, 153);
  phone->setAttribute(Qt::WA_StyledBackground);
  phone->setStyleSheet("#widget_2 { border-image: url(:/fixed/Resources/user_guide_phone.png); }");
  page4ComputerName = MakeLabel("page4ComputerName", QString(), "color: rgb(34, 34, 34); font: 9px;", phone);
  page4ComputerName->setGeometry(36, 37, 70, 20);
  page4ComputerName->setMaximumHeight(20);
  page4ComputerName->setScaledContents(true);
  row->addWidget(phone);
  QLabel* tip = MakeLabel("label_15", tr("Open the App on the mobile device, choose the computer you want to connect"),
                          "color: rgb(148, 149, 150); font: 12px \"微软雅黑\";", page);
  tip->setAlignment(Qt::AlignCenter);
  tip->setWordWrap(true);
  tip->setMinimumSize(165, 60);
  row->addWidget(tip);
  row->addWidget(MakePicture("label_13", ":/fixed/Resources/user_guide_split_line.png", page));
  auto* scan = new QVBoxLayout;
  scan->addStretch();
  scan->addWidget(MakeGuideText("label_16", tr("Cannot find your computer?"), page));
  scanQRCodeButton = MakeLinkButton("scanQRCodeButton", tr("Scan QR code to connect"), page);
  scan->addWidget(scanQRCodeButton);
  scan->addStretch();
  row->addLayout(scan);
  layout->addLayout(row);
  layout->addStretch();
  pushButton4Finish = MakeForwardButton("pushButton4Finish", tr("Finish"), page);
  layout->addLayout(ButtonRow(nullptr, pushButton4Finish));
  return page;
}
