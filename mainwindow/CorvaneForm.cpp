#include "mainwindow/CorvaneForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/ClickableLabel.h"
#include "ui/SpinLabel.h"
#include "ui/TavixCopyRightLabel.h"
#include "ui/TextOverlayLabel.h"

namespace {

// The width of the connection settings column and of its separator lines.
constexpr int kColumnWidth = 280;
constexpr char kTooltipStyle[] = "color:#efefef;font-size:14px;font-family:\"Microsoft YaHei\";";
constexpr char kLinkStyle[] =
    "QPushButton{background-color:rgb(55, 56, 59);border:1px solid transparent;color:rgb(0, 150, 255);"
    "font-size:14px;font-family:\"Microsoft YaHei\";}"
    "QPushButton:pressed{background-color:rgba(55, 56, 59, 76);color:rgba(0, 150, 255, 76);}";

// The auto-start switch: its pictures stand for the whole check box on the dark page.
constexpr char kSwitchStyle[] =
    "QCheckBox::indicator{width:40px;height:18px;}"
    "QCheckBox::indicator:unchecked{image:url(:/fixed/Resources/switchoff.png);}"
    "QCheckBox::indicator:unchecked:pressed{image:url(:/fixed/Resources/switchoff_pressed.png);}"
    "QCheckBox::indicator:checked{image:url(:/fixed/Resources/switchon.png);}"
    "QCheckBox::indicator:checked:pressed{image:url(:/fixed/Resources/switchon_pressed.png);}";
constexpr char kComboStyle[] =
    "QComboBox{color:#9b9c9d;background-color:#333436;font-size:13px;border:1px solid #1e1e1e;"
    "selection-background-color:#3d3e40;padding-left:6px;}"
    "QComboBox::drop-down{border:none;margin-right:5px;}"
    "QComboBox::down-arrow{image:url(:/fixed/Resources/down_arrow.png);}"
    "QComboBox::down-arrow:on{top:1px;}"
    "QComboBox QAbstractItemView{color:#9b9c9d;background-color:#333436;border:1px solid #1e1e1e;"
    "selection-background-color:#3d3e40;outline:0px;}"
    "QComboBox QAbstractItemView::item{min-height:30px;background-color:#333436;}"
    "QComboBox QAbstractItemView::item:selected,QComboBox QAbstractItemView::item:hover{"
    "background-color:#3d3e40;}";

struct FormText {
  const char* objectName;
  const char* text;
};

// Texts of the form, translated in the context of the form, "CorvaneClass".
const FormText kTexts[] = {
    {"labelQRTooltip_2", QT_TRANSLATE_NOOP("CorvaneClass", "Connect Your Phone to Wi-Fi and Scan to Connect")},
    {"label_2", QT_TRANSLATE_NOOP("CorvaneClass", "Computer is not connected to wireless network")},
    {"label_4", QT_TRANSLATE_NOOP("CorvaneClass", "Starting WiFi hotspot")},
    {"labelQRTooltip_3", QT_TRANSLATE_NOOP("CorvaneClass", "Connect Your Phone and Computer to Same Network")},
    {"networkSettingsButton", QT_TRANSLATE_NOOP("CorvaneClass", "Network Settings")},
    {"labelQRTooltip_4", QT_TRANSLATE_NOOP("CorvaneClass", "Connect Your Phone to Wi-Fi and Scan to Connect")},
    {"hotspotFailedMsgButton", QT_TRANSLATE_NOOP("CorvaneClass", "Problem information")},
    {"labelQRTooltip_5", QT_TRANSLATE_NOOP("CorvaneClass", "Connect Your Phone to Local Computer Network and Scan to Connect")},
    {"labelQRTooltip_6", QT_TRANSLATE_NOOP("CorvaneClass", "Please Troubleshoot Network Connectivity Problems")},
    {"label", QT_TRANSLATE_NOOP("CorvaneClass", "Connection Settings")},
    {"pushButtonConnectionSetting", QT_TRANSLATE_NOOP("CorvaneClass", "Edit")},
    {"labelComputerName_2", QT_TRANSLATE_NOOP("CorvaneClass", "Computer Name")},
    {"labelPassword", QT_TRANSLATE_NOOP("CorvaneClass", "Password")},
    {"labelStartHotspot", QT_TRANSLATE_NOOP("CorvaneClass", "Start Hotspot")},
    {"howtoConnectButton", QT_TRANSLATE_NOOP("CorvaneClass", "How to connect")},
    {"labelConnect", QT_TRANSLATE_NOOP("CorvaneClass", "Connected")},
    {"pushButtonDisconnect", QT_TRANSLATE_NOOP("CorvaneClass", "Disconnect")},
    {"labelAutoStart", QT_TRANSLATE_NOOP("CorvaneClass", "<html><head/><body><p><span style=\" color:#efefef;\">Auto Start</span></p></body></html>")},
    {"labelLanguage", QT_TRANSLATE_NOOP("CorvaneClass", "<html><head/><body><p><span style=\" color:#efefef;\">Language</span></p></body></html>")},
    {"labelCorvaneName", QT_TRANSLATE_NOOP("CorvaneClass", "AboutCaption")},
    {"labelVersion", QT_TRANSLATE_NOOP("CorvaneClass", "Version")},
    {"pushButtonCheckUpdate", QT_TRANSLATE_NOOP("CorvaneClass", "Check for update")},
    {"labelCopyRight", QT_TRANSLATE_NOOP("CorvaneClass", "Copyright © 2026 Tavix. All rights reserved.")},
    {"labelLegalStatement",
     QT_TRANSLATE_NOOP("CorvaneClass", "<html><head/><body><p><a href=\"https://www.tavix.com/legal\"><span style=\" "
     "text-decoration: none; color:#0096ff;\">Legal Statement</span></a></p></body></html>")},
};

QWidget* Page(QStackedWidget* stack, const char* name) {
  auto* page = new QWidget(stack);
  page->setObjectName(name);
  stack->addWidget(page);
  return page;
}

QStackedWidget* Stack(const char* name, QWidget* parent) {
  auto* stack = new QStackedWidget(parent);
  stack->setObjectName(name);
  return stack;
}

QFrame* Line(const char* name, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFixedWidth(kColumnWidth);
  return line;
}

}  // namespace

QLabel* CorvaneForm::Text(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

QPushButton* CorvaneForm::LinkButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(kLinkStyle);
  return button;
}

void CorvaneForm::Setup(QWidget* panel) {
  panel_ = panel;
  panel->setObjectName("CorvaneClass");
  panel->resize(652, 450);
  panel->setMinimumSize(652, 450);
  panel->setMaximumSize(672, 450);
  panel->setStyleSheet(".QWidget{\n\tbackground-color:rgb(55, 56, 59)\n}");
  auto* outer = new QVBoxLayout(panel);
  outer->setContentsMargins(0, 0, 0, 0);
  stackedWidget = Stack("stackedWidget", panel);
  outer->addWidget(stackedWidget);

  // Connection page: the QR code page and the phone page.
  QWidget* pageInfo = Page(stackedWidget, "pageInfo");
  auto* infoLayout = new QVBoxLayout(pageInfo);
  infoStackedWidget = Stack("infoStackedWidget", pageInfo);
  infoLayout->addWidget(infoStackedWidget);
  QWidget* qrPage = Page(infoStackedWidget, "page_4");
  auto* qrColumn = new QVBoxLayout(qrPage);
  auto* qrRow = new QHBoxLayout();
  qrColumn->addLayout(qrRow, 1);
  auto* left = new QVBoxLayout();
  qrRow->addLayout(left);
  labelQRCode = new TextOverlayLabel(qrPage);
  labelQRCode->setObjectName("labelQRCode");
  labelQRCode->setFixedSize(190, 190);
  labelQRCode->setStyleSheet("background-color: rgb(255, 255, 255);");
  labelQRCode->setMargin(10);
  labelQRCode->SetRequiredClickCount(3);
  left->addWidget(labelQRCode);
  WiFiStackedWidget = Stack("WiFiStackedWidget", qrPage);
  WiFiStackedWidget->setFixedWidth(190);
  left->addWidget(WiFiStackedWidget);
  const auto tooltip = [this](const char* name, QWidget* page, QLayout* layout) {
    QLabel* label = Text(name, page);
    label->setWordWrap(true);
    label->setStyleSheet(kTooltipStyle);
    layout->addWidget(label);
  };
  {
    QWidget* page = Page(WiFiStackedWidget, "page_7");
    auto* layout = new QVBoxLayout(page);
    tooltip("labelQRTooltip_2", page, layout);
    auto* row = new QHBoxLayout();
    QLabel* icon = Text("labelWiFiIcon", page);
    icon->setPixmap(QPixmap(":/fixed/Resources/wifi.png"));
    row->addWidget(icon);
    labelWiFi = Text("labelWiFi", page);
    labelWiFi->setTextFormat(Qt::PlainText);
    labelWiFi->setStyleSheet(kTooltipStyle);
    row->addWidget(labelWiFi, 1);
    layout->addLayout(row);
  }
  {
    QWidget* page = Page(WiFiStackedWidget, "page_6");
    auto* layout = new QVBoxLayout(page);
    tooltip("label_2", page, layout);
    tooltip("label_4", page, layout);
  }
  {
    QWidget* page = Page(WiFiStackedWidget, "page_8");
    auto* layout = new QVBoxLayout(page);
    tooltip("labelQRTooltip_3", page, layout);
    networkSettingsButton = LinkButton("networkSettingsButton", page);
    layout->addWidget(networkSettingsButton);
  }
  {
    QWidget* page = Page(WiFiStackedWidget, "page");
    auto* layout = new QVBoxLayout(page);
    tooltip("labelQRTooltip_4", page, layout);
    hotspotFailedMsgButton = LinkButton("hotspotFailedMsgButton", page);
    layout->addWidget(hotspotFailedMsgButton);
  }
  {
    QWidget* page = Page(WiFiStackedWidget, "page_2");
    auto* layout = new QVBoxLayout(page);
    tooltip("labelQRTooltip_5", page, layout);
    auto* row = new QHBoxLayout();
    labelEthernetIcon = Text("labelEthernetIcon", page);
    labelEthernetIcon->setPixmap(QPixmap(":/fixed/Resources/ethernet.png"));
    row->addWidget(labelEthernetIcon);
    labelEthernetName = Text("labelEthernetName", page);
    labelEthernetName->setTextFormat(Qt::PlainText);
    labelEthernetName->setStyleSheet(kTooltipStyle);
    row->addWidget(labelEthernetName, 1);
    layout->addLayout(row);
  }
  {
    QWidget* page = Page(WiFiStackedWidget, "page_3");
    auto* layout = new QVBoxLayout(page);
    tooltip("labelQRTooltip_6", page, layout);
  }

  // The right column is as wide as its separator lines: the hotspot hint wraps inside them and
  // the values of the computer name and the password end where they end, under "Edit".
  auto* rightColumn = new QWidget(qrPage);
  rightColumn->setObjectName("rightColumn");
  rightColumn->setFixedWidth(76 + kColumnWidth);
  auto* right = new QVBoxLayout(rightColumn);
  right->setContentsMargins(76, 0, 0, 0);
  qrRow->addWidget(rightColumn);
  qrRow->addStretch(1);
  auto* header = new QHBoxLayout();
  QLabel* settingsHeader = Text("label", qrPage);
  settingsHeader->setStyleSheet(kTooltipStyle);
  header->addWidget(settingsHeader);
  header->addStretch(1);
  pushButtonConnectionSetting = LinkButton("pushButtonConnectionSetting", qrPage);
  header->addWidget(pushButtonConnectionSetting);
  right->addLayout(header);
  right->addWidget(Line("line", qrPage));
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(26);
  grid->setColumnMinimumWidth(0, 95);
  grid->setColumnStretch(1, 1);
  const char* valueStyle = "color:#9b9c9d;font-size:12px;";
  QLabel* nameTitle = Text("labelComputerName_2", qrPage);
  nameTitle->setStyleSheet(kTooltipStyle);
  grid->addWidget(nameTitle, 0, 0);
  labelComputerNameSet = Text("labelComputerNameSet", qrPage);
  labelComputerNameSet->setTextFormat(Qt::PlainText);
  labelComputerNameSet->setStyleSheet(valueStyle);
  labelComputerNameSet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(labelComputerNameSet, 0, 1);
  QLabel* passwordTitle = Text("labelPassword", qrPage);
  passwordTitle->setStyleSheet(kTooltipStyle);
  grid->addWidget(passwordTitle, 1, 0);
  labelPasswordSet = Text("labelPasswordSet", qrPage);
  labelPasswordSet->setTextFormat(Qt::PlainText);
  labelPasswordSet->setStyleSheet(valueStyle);
  labelPasswordSet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(labelPasswordSet, 1, 1);
  right->addLayout(grid);
  auto* hotspotRow = new QHBoxLayout();
  hotspotStackedWidget = Stack("hotspotStackedWidget", qrPage);
  hotspotStackedWidget->setFixedSize(14, 14);
  QWidget* switchPage = Page(hotspotStackedWidget, "page_9");
  checkBoxStartHotspot = new QCheckBox(switchPage);
  checkBoxStartHotspot->setObjectName("checkBoxStartHotspot");
  checkBoxStartHotspot->setFixedSize(14, 14);
  QWidget* spinnerPage = Page(hotspotStackedWidget, "page_10");
  labelStartingHotspot = new SpinLabel(spinnerPage);
  labelStartingHotspot->setObjectName("labelStartingHotspot");
  labelStartingHotspot->setFixedSize(13, 13);
  labelStartingHotspot->setPixmap(QPixmap(":/fixed/Resources/loading.png"));
  hotspotRow->addWidget(hotspotStackedWidget);
  QLabel* startHotspot = Text("labelStartHotspot", qrPage);
  startHotspot->setStyleSheet(kTooltipStyle);
  hotspotRow->addWidget(startHotspot, 1);
  right->addLayout(hotspotRow);
  right->addWidget(Line("line_2", qrPage));
  labelHotspot = Text("labelHotspot", qrPage);
  labelHotspot->setTextFormat(Qt::PlainText);
  labelHotspot->setWordWrap(true);
  labelHotspot->setStyleSheet("color:rgb(167, 168, 169);font-size:9pt;");
  right->addWidget(labelHotspot);
  howtoConnectButton = LinkButton("howtoConnectButton", qrPage);
  right->addWidget(howtoConnectButton, 0, Qt::AlignLeft);
  right->addStretch(1);
  labelPortInUse = Text("labelPortInUse", qrPage);
  labelPortInUse->setTextFormat(Qt::PlainText);
  labelPortInUse->setWordWrap(true);
  labelPortInUse->setStyleSheet("color:rgb(216, 25, 48);font-size:14px;font-family:\"Microsoft YaHei\";");
  labelPortInUse->hide();
  qrColumn->addWidget(labelPortInUse);

  QWidget* phonePage = Page(infoStackedWidget, "page_5");
  auto* phoneLayout = new QVBoxLayout(phonePage);
  labelPhoneIcon = Text("labelPhoneIcon", phonePage);
  labelPhoneIcon->setFixedSize(80, 140);
  labelPhoneIcon->setScaledContents(true);
  phoneLayout->addWidget(labelPhoneIcon, 0, Qt::AlignHCenter);
  labelClientName = Text("labelClientName", phonePage);
  labelClientName->setTextFormat(Qt::PlainText);
  labelClientName->setStyleSheet(kTooltipStyle);
  phoneLayout->addWidget(labelClientName, 0, Qt::AlignHCenter);
  QLabel* connected = Text("labelConnect", phonePage);
  connected->setStyleSheet(kTooltipStyle);
  phoneLayout->addWidget(connected, 0, Qt::AlignHCenter);
  pushButtonDisconnect = new QPushButton(phonePage);
  pushButtonDisconnect->setObjectName("pushButtonDisconnect");
  pushButtonDisconnect->setMinimumSize(90, 25);
  pushButtonDisconnect->setFlat(true);
  pushButtonDisconnect->setProperty("stylesheet", 1);
  phoneLayout->addWidget(pushButtonDisconnect, 0, Qt::AlignHCenter);

  // Settings page.
  QWidget* settings = Page(stackedWidget, "pageSetting");
  auto* settingsGrid = new QGridLayout(settings);
  settingsGrid->setContentsMargins(47, 42, 194, 0);
  // The auto-start row keeps 28 px below it; the rows touch otherwise.
  settingsGrid->setVerticalSpacing(0);
  settingsGrid->setRowMinimumHeight(1, 28);
  settingsGrid->addWidget(Text("labelAutoStart", settings), 0, 0);
  checkBoxAutoStart = new QCheckBox(settings);
  checkBoxAutoStart->setObjectName("checkBoxAutoStart");
  checkBoxAutoStart->setMinimumSize(16, 16);
  checkBoxAutoStart->setMaximumSize(40, 18);
  checkBoxAutoStart->setCursor(Qt::PointingHandCursor);
  checkBoxAutoStart->setStyleSheet(kSwitchStyle);
  settingsGrid->addWidget(checkBoxAutoStart, 0, 1);
  settingsGrid->addWidget(Text("labelLanguage", settings), 2, 0);
  comboBoxLanguage = new QComboBox(settings);
  comboBoxLanguage->setObjectName("comboBoxLanguage");
  comboBoxLanguage->setMinimumSize(100, 30);
  // A plain list view, so that the style sheet's item rules reach the popup's items.
  comboBoxLanguage->setView(new QListView(comboBoxLanguage));
  comboBoxLanguage->setStyleSheet(kComboStyle);
  comboBoxLanguage->addItems({QString(), QString(), QString()});
  settingsGrid->addWidget(comboBoxLanguage, 2, 1);
  settingsGrid->setRowStretch(3, 1);

  SetupAboutPage(Page(stackedWidget, "pageAbout"));

  Retranslate();
  stackedWidget->setCurrentIndex(0);
  WiFiStackedWidget->setCurrentIndex(2);
  hotspotStackedWidget->setCurrentIndex(1);
}

// The about page in the panel's dark style: the logo with the caption below it on the left, the
// version and the update check beside them, the copyright line and the legal statement at the foot.
void CorvaneForm::SetupAboutPage(QWidget* about) {
  auto* page = new QVBoxLayout(about);
  page->setContentsMargins(60, 95, 60, 24);
  auto* top = new QHBoxLayout();
  top->setSpacing(60);
  auto* brand = new QVBoxLayout();
  brand->setSpacing(12);
  labelCorvaneIcon = new ClickableLabel(about);
  labelCorvaneIcon->setObjectName("labelCorvaneIcon");
  labelCorvaneIcon->setFixedSize(100, 87);
  labelCorvaneIcon->setScaledContents(true);
  labelCorvaneIcon->SetRequiredClickCount(3);
  brand->addWidget(labelCorvaneIcon, 0, Qt::AlignHCenter);
  QLabel* caption = Text("labelCorvaneName", about);
  caption->setStyleSheet("color:#efefef;font-size:15pt;font-family:\"Microsoft YaHei\";");
  brand->addWidget(caption, 0, Qt::AlignHCenter);
  top->addLayout(brand);
  auto* details = new QGridLayout();
  details->setHorizontalSpacing(20);
  details->setVerticalSpacing(16);
  QLabel* version = Text("labelVersion", about);
  version->setStyleSheet(kTooltipStyle);
  details->addWidget(version, 0, 0);
  labelCorvaneVersion = Text("labelCorvaneVersion", about);
  labelCorvaneVersion->setStyleSheet("color:#9b9c9d;font-size:14px;");
  details->addWidget(labelCorvaneVersion, 0, 1);
  pushButtonCheckUpdate = new QPushButton(about);
  pushButtonCheckUpdate->setObjectName("pushButtonCheckUpdate");
  pushButtonCheckUpdate->setMinimumSize(120, 28);
  pushButtonCheckUpdate->setFlat(true);
  pushButtonCheckUpdate->setProperty("stylesheet", 1);
  details->addWidget(pushButtonCheckUpdate, 1, 1, Qt::AlignLeft);
  details->setRowStretch(2, 1);
  top->addLayout(details);
  top->addStretch(1);
  page->addLayout(top);
  page->addStretch(1);
  auto* copyRight = new TavixCopyRightLabel(about);
  copyRight->setObjectName("labelCopyRight");
  copyRight->setStyleSheet("color:#6f6f71;font-size:12px;");
  page->addWidget(copyRight, 0, Qt::AlignHCenter);
  // The panel opens the link itself, so that the teacher hears when the desktop cannot.
  labelLegalStatement = Text("labelLegalStatement", about);
  labelLegalStatement->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  page->addWidget(labelLegalStatement, 0, Qt::AlignHCenter);
}

void CorvaneForm::Retranslate() {
  for (const FormText& entry : kTexts) {
    QWidget* widget = panel_->findChild<QWidget*>(entry.objectName);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(QCoreApplication::translate("CorvaneClass", entry.text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(QCoreApplication::translate("CorvaneClass", entry.text));
    }
  }
  comboBoxLanguage->setItemText(0, QCoreApplication::translate("CorvaneClass", "English"));
  comboBoxLanguage->setItemText(1, QCoreApplication::translate("CorvaneClass", "Simplified Chinese"));
  comboBoxLanguage->setItemText(2, QCoreApplication::translate("CorvaneClass", "Traditional Chinese"));
}
