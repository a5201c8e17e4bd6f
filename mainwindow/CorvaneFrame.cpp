#include "mainwindow/CorvaneFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/lang/LanguageManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "mainwindow/CorvaneWidget.h"
#include "mainwindow/FrameHitTest.h"
#include "mainwindow/TrayMenu.h"
#include "platform/log/Log.h"
#include "ui/BubbleDialog.h"
#include "ui/ClickableLabel.h"
#include "ui/CorvaneMenu.h"
#include "ui/CorvaneMenuButton.h"
#include "ui/CorvaneMessageBoxNoBorderLine.h"
#include "ui/CorvanePushButton.h"
#include "ui/DesktopOpener.h"
#include "ui/DownloadAppWidget.h"
#include "ui/QuestionBox.h"
#include "ui/UserGuideWidget.h"

namespace {

const QPoint kBubbleOffset(-300, 150);

UserAnalyticsManager* FrameAnalytics() { return Singleton<UserAnalyticsManager>::Instance(); }

QPushButton* TitleButton(const char* name, const QString& style, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFixedSize(48, 48);
  button->setFlat(true);
  button->setContentsMargins(0, 0, 0, 0);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(style);
  return button;
}

QString ImageButtonStyle(const char* image) {
  return QString("QPushButton{border-image:url(%1);border:none;}"
                 "QPushButton:pressed{background-color:rgb(34,35,38);}"
                 "QPushButton:hover{background-color:rgb(55,56,59);}")
      .arg(image);
}

QString StateImagesStyle(const char* normal, const char* pressed, const char* hover) {
  return QString("QPushButton{border-image:url(%1);border:none;}QPushButton:pressed{border-image:url(%2);}"
                 "QPushButton:hover{border-image:url(%3);}")
      .arg(normal, pressed, hover);
}

Qt::Edges EdgesOf(FrameHitTest::Code code) {
  switch (code) {
    case FrameHitTest::kLeft: return Qt::LeftEdge;
    case FrameHitTest::kRight: return Qt::RightEdge;
    case FrameHitTest::kTop: return Qt::TopEdge;
    case FrameHitTest::kBottom: return Qt::BottomEdge;
    case FrameHitTest::kTopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case FrameHitTest::kTopRight: return Qt::TopEdge | Qt::RightEdge;
    case FrameHitTest::kBottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case FrameHitTest::kBottomRight: return Qt::BottomEdge | Qt::RightEdge;
    default: return Qt::Edges();
  }
}

}  // namespace

CorvaneFrame::CorvaneFrame(CorvaneWidget* panel, const QString& title)
    : QFrame(nullptr), panel_(panel), downloadPopup_(new DownloadAppWidget(this)) {
  panel_->setParent(this);
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(BuildTitleBar());
  auto* line = new QFrame(this);
  line->setObjectName("titleLine");
  line->setFixedHeight(1);
  line->setMinimumWidth(540);
  line->setStyleSheet("background-color:rgb(0, 150, 255);");
  layout->addWidget(line);
  layout->addWidget(panel_);
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_MouseTracking);

  CorvaneMenu* menu = menuButton_->GetMenu();
  connect(menu, &CorvaneMenu::settingClick, this, &CorvaneFrame::onSettingClick);
  connect(menu, &CorvaneMenu::aboutClick, this, &CorvaneFrame::onAboutClick);
  connect(menu, &CorvaneMenu::switchToNewQRCodeClicked, panel_, &CorvaneWidget::onSwitchtoNewQRCodeClicked);
  connect(menu, &CorvaneMenu::switchToOldQRCodeClicked, panel_, &CorvaneWidget::onSwitchtoOldQRCodeClicked);
  connect(menu, &CorvaneMenu::exitClick, this, &CorvaneFrame::onTrayCloseClick);
  connect(panel_, &CorvaneWidget::languageChange, this, &CorvaneFrame::onLanguageChange);
  connect(panel_, &CorvaneWidget::showWindow, this, &CorvaneFrame::onShowWindow);
  connect(panel_, &CorvaneWidget::showDownloadHeader, this, &CorvaneFrame::onShowTitleInfoPage);
  connect(panel_, &CorvaneWidget::showBackHeader, this, &CorvaneFrame::onShowTitleBackPage);
  connect(panel_, &CorvaneWidget::howtoConnectButtonClicked, this, &CorvaneFrame::onShowUserGuideWidget);
  titleStack_->setCurrentIndex(0);
  panel_->ShowInfoPage();

  trayIcon_ = new QSystemTrayIcon(QIcon(":/Corvane/Resources/Corvane/trayIcon.png"), this);
  auto* trayMenu = new TrayMenu(this);
  trayOpenAction_ = trayMenu->addAction(QString());
  trayExitAction_ = trayMenu->addAction(QString());
  trayIcon_->setContextMenu(trayMenu);
  connect(trayOpenAction_, &QAction::triggered, this, &CorvaneFrame::onTrayOpenClick);
  connect(trayExitAction_, &QAction::triggered, this, &CorvaneFrame::onTrayCloseClick);
  connect(trayIcon_, &QSystemTrayIcon::activated, this, &CorvaneFrame::onTrayiconActivated);
  trayIcon_->show();
  Retranslate();

  if (!messages_.Open(kWindowClass, title.toStdString())) {
    CLOG(WARNING) << "the window's message endpoint cannot be opened";
  }
}

CorvaneFrame::~CorvaneFrame() {
  messages_.Close();
  delete bubble_;
}

QWidget* CorvaneFrame::BuildTitleBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("titleBar");
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Button, QColor(39, 40, 43));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  titleStack_ = new QStackedWidget(bar);
  titleStack_->setObjectName("titleStack");
  auto* info = new QWidget(titleStack_);
  auto* infoRow = new QHBoxLayout(info);
  infoRow->setContentsMargins(15, 0, 0, 0);
  infoRow->setSpacing(11);
  auto* logo = new ClickableLabel(info);
  logo->setObjectName("titleLogo");
  logo->setFixedSize(31, 28);
  logo->setScaledContents(true);
  logo->setPixmap(QPixmap(":/Corvane/Resources/Corvane/logo_min.png"));
  logo->SetRequiredClickCount(5);
  connect(logo, &ClickableLabel::clicked, this, &CorvaneFrame::onLogoClicked);
  infoRow->addWidget(logo);
  titleLabel_ = new QLabel(info);
  titleLabel_->setObjectName("titleLabel");
  titleLabel_->setStyleSheet("color:rgb(224, 224, 224);");
  infoRow->addWidget(titleLabel_);
  infoRow->addStretch(1);
  info->setFixedHeight(49);
  titleStack_->addWidget(info);
  auto* back = new QWidget(titleStack_);
  auto* backRow = new QHBoxLayout(back);
  backRow->setContentsMargins(17, 0, 0, 0);
  backButton_ = new CorvanePushButton(":/fixed/Resources/back.png", "147, 148, 149", 14, back);
  backButton_->setObjectName("backButton");
  backRow->addWidget(backButton_, 0, Qt::AlignLeft);
  titleStack_->addWidget(back);
  connect(backButton_, &QPushButton::pressed, this, &CorvaneFrame::onBackPushButtonClick);
  row->addWidget(titleStack_, 1);

  QPushButton* inbox = TitleButton("inboxButton", ImageButtonStyle(":/fixed/Resources/folder.png"), bar);
  connect(inbox, &QPushButton::clicked, this, &CorvaneFrame::onInboxFolderPressed);
  row->addWidget(inbox);
  downloadAppButton_ = TitleButton("downloadAppButton", ImageButtonStyle(":/fixed/Resources/downloadapp.png"), bar);
  connect(downloadAppButton_, &QPushButton::clicked, this, &CorvaneFrame::onShowDownloadDialog);
  row->addWidget(downloadAppButton_);
  menuButton_ = new CorvaneMenuButton(bar);
  menuButton_->setObjectName("menuButton");
  menuButton_->setFixedSize(48, 48);
  row->addWidget(menuButton_);
  QPushButton* minimise = TitleButton(
      "minButton",
      StateImagesStyle(":/fixed/Resources/min.png", ":/fixed/Resources/min_clicked.png", ":/fixed/Resources/min_hover.png"),
      bar);
  connect(minimise, &QPushButton::clicked, this, &CorvaneFrame::onMinimizedClieked);
  row->addWidget(minimise);
  QPushButton* close = TitleButton("closeButton",
                                   StateImagesStyle(":/fixed/Resources/close.png", ":/fixed/Resources/close_clicked.png",
                                                    ":/fixed/Resources/close_hover.png"),
                                   bar);
  connect(close, &QPushButton::clicked, this, &CorvaneFrame::onCloseClicked);
  row->addWidget(close);
  for (QPushButton* button : bar->findChildren<QPushButton*>()) {
    button->setPalette(palette);
  }
  return bar;
}

void CorvaneFrame::Retranslate() {
  QFont font("Microsoft YaHei");
  font.setPixelSize(18);
  font.setBold(true);
  titleLabel_->setFont(font);
  titleLabel_->setText(tr("MainCaption"));
  font.setBold(false);
  backButton_->setFont(font);
  backButton_->setText(tr("Back"));
  trayIcon_->setToolTip(tr("ToolTip"));
  trayOpenAction_->setText(tr("TrayMenu_Open"));
  trayExitAction_->setText(tr("TrayMenu_Exit"));
  menuButton_->Retranslate();
  if (bubble_) {
    bubble_->RetranslateUi();
  }
  downloadPopup_->RetranslateUi();
}

void CorvaneFrame::onLanguageChange(int index) {
  Singleton<LanguageManager>::Instance()->SetLanguage(index);
  Retranslate();
}

void CorvaneFrame::onSettingClick() {
  panel_->ShowSettingPage();
  titleStack_->setCurrentIndex(1);
}

void CorvaneFrame::onAboutClick() {
  panel_->ShowAboutPage();
  titleStack_->setCurrentIndex(1);
}

void CorvaneFrame::onBackPushButtonClick() { onShowInfoPage(); }

void CorvaneFrame::onShowInfoPage() {
  panel_->ShowInfoPage();
  titleStack_->setCurrentIndex(0);
}

void CorvaneFrame::onShowTitleInfoPage() { titleStack_->setCurrentIndex(0); }
void CorvaneFrame::onShowTitleBackPage() { titleStack_->setCurrentIndex(1); }

void CorvaneFrame::onShowWindow() {
  CLOG(INFO) << "another copy of the program asked for the window";
  showNormal();
  raise();
  activateWindow();
  trayIcon_->show();
}

void CorvaneFrame::onTrayOpenClick() {
  if (guideShowing_) {
    RaiseGuide();
  } else {
    showNormal();
  }
}

void CorvaneFrame::onTrayiconActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger) {
    return;
  }
  if (guideShowing_) {
    RaiseGuide();
    return;
  }
  showNormal();
  raise();
  activateWindow();
}

void CorvaneFrame::RaiseGuide() {
  // The frame stays hidden while the guide is up: its box is what the teacher is brought back to.
  if (guideBox_) {
    guideBox_->showNormal();
    guideBox_->raise();
    guideBox_->activateWindow();
  }
}

void CorvaneFrame::onCloseClicked() {
  FrameAnalytics()->SendConnectCloseCorvane();
  PutAway();
}

void CorvaneFrame::PutAway() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    hide();
    return;
  }
  // Hidden, the window could only come back through a second start of the program.
  CLOG(INFO) << "no system tray: the window is minimised instead of hidden";
  showMinimized();
}

void CorvaneFrame::onMinimizedClieked() {
  FrameAnalytics()->SendConnectMinimum();
  showMinimized();
}

void CorvaneFrame::onTrayCloseClick() {
  if (panel_->IsCameraAvailable()) {
    const bool wasBlocked = trayExitAction_->blockSignals(true);
    const int answer =
        ShowQuestionBox("Boardora", tr("Boardora will be turn off. Are you sure you want to exit?"), this);
    trayExitAction_->blockSignals(wasBlocked);
    if (answer != 1) {
      return;
    }
  }
  if (guideShowing_) {
    emit closeWidget();
  }
  CLOG(INFO) << "exit chosen in the " << (sender() == menuButton_->GetMenu() ? "title-bar" : "tray") << " menu";
  exiting_ = true;
  close();
}

void CorvaneFrame::onShowUserGuideWidget() {
  FrameAnalytics()->SendConnectUserGuide();
  ShowUserGuide(false);
}

void CorvaneFrame::ShowUserGuide(bool firstRun) {
  CLOG(INFO) << "first-run guide shown" << (firstRun ? " at the first start" : "");
  hide();
  guideShowing_ = true;
  auto* guide = new UserGuideWidget(panel_->Handed().panel, this, this);
  connect(guide, &UserGuideWidget::scanQRCodeButtonClicked, this, &CorvaneFrame::onBubbleShow);
  connect(guide, &UserGuideWidget::scanQRCodeButtonClicked, this, &CorvaneFrame::onShowInfoPage);
  auto box = std::make_unique<CorvaneMessageBoxNoBorderLine>(firstRun ? nullptr : this, guide,
                                                             tr("Change Computer Name"));
  if (!firstRun) {
    box->setParent(this, box->windowFlags());
  }
  guide->showFirstPage();
  guideBox_ = box.get();
  if (box->exec() == QDialog::Rejected) {
    SendGuideCloseEvent(*guide);
  }
  CLOG(INFO) << "first-run guide closed";
  guideShowing_ = false;
  disconnect(guide, &UserGuideWidget::scanQRCodeButtonClicked, this, &CorvaneFrame::onBubbleShow);
  panel_->RefreshComputerName();
  panel_->RefreshPassword();
  panel_->RefreshHotspotInfo();
  // Exit from the tray while the guide was up ends the program: the window stays hidden.
  if (!exiting_) {
    show();
  }
}

void CorvaneFrame::SendGuideCloseEvent(const UserGuideWidget& guide) {
  switch (guide.currentPageIndex()) {
    case 0: FrameAnalytics()->SendUserGuideFirstClose(); break;
    case 1: FrameAnalytics()->SendUserGuideSecondClose(); break;
    case 2:
      if (guide.isWithNetworkPage()) {
        FrameAnalytics()->SendUserGuideThirdWithNetworkClose();
      } else if (guide.isWithoutNetworkPage()) {
        FrameAnalytics()->SendUserGuideThirdWithoutNetworkPresent();
      }
      break;
    case 3: FrameAnalytics()->SendUserGuideFourthClose(); break;
    default: break;
  }
}

void CorvaneFrame::closeEvent(QCloseEvent* event) {
  if (!exiting_) {
    PutAway();
    event->ignore();
    return;
  }
  QGuiApplication::setQuitOnLastWindowClosed(true);
  event->accept();
  // Another open window (a pop-up, a picture) must not keep the program running.
  QCoreApplication::quit();
}

void CorvaneFrame::onInboxFolderPressed() {
  FrameAnalytics()->SendConnectOpenLocalDirectory();
  const QString folder = QString::fromStdWString(Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory());
  if (QDir().mkpath(folder)) {
    DesktopOpener::OpenFolder(folder, this);
  }
}

void CorvaneFrame::onLogoClicked() {
  const std::string folder = GetConfigDirectoryA() + "/logs";
  if (QDir(QString::fromStdString(folder)).exists()) {
    DesktopOpener::OpenFolder(QString::fromStdString(folder), this);
  }
}

void CorvaneFrame::onShowDownloadDialog() {
  FrameAnalytics()->SendConnectDownloadMobileTerminal();
  const QPoint place(downloadAppButton_->x() - 2, titleStack_->height() + 2);
  downloadPopup_->move(mapToGlobal(place));
  downloadPopup_->show();
}

void CorvaneFrame::onBubbleShow() {
  if (!bubble_) {
    bubble_ = new BubbleDialog(this);
    connect(bubble_, &BubbleDialog::bubbleClose, this, &CorvaneFrame::onBubbleClose);
  }
  bubbleWanted_ = true;
  bubble_->move(pos() + kBubbleOffset);
}

void CorvaneFrame::onBubbleClose() {
  bubbleWanted_ = false;
  if (bubble_) {
    bubble_->hide();
  }
}

void CorvaneFrame::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  if (bubble_ && bubbleWanted_) {
    bubble_->show();
  }
}

void CorvaneFrame::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  if (bubble_) {
    bubble_->hide();
  }
  downloadPopup_->hide();
}

void CorvaneFrame::moveEvent(QMoveEvent* event) {
  if (bubble_) {
    bubble_->move(pos() + kBubbleOffset);
  }
  QFrame::moveEvent(event);
}

void CorvaneFrame::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor(75, 75, 75));
  painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor(39, 40, 43));
  QFrame::paintEvent(event);
}

void CorvaneFrame::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  const FrameHitTest::Code code =
      FrameHitTest::At(event->pos().x(), event->pos().y(), width(), height(), childAt(event->pos()) != nullptr &&
                                                                                childAt(event->pos()) != panel_);
  const Qt::Edges edges = EdgesOf(code);
  if (edges && windowHandle() && windowHandle()->startSystemResize(edges)) {
    return;
  }
  dragging_ = true;
  pressGlobalPosition_ = event->globalPos();
  pressPosition_ = event->pos();
}

void CorvaneFrame::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    move(event->globalPos() - pressPosition_);
  }
  QFrame::mouseMoveEvent(event);
}

void CorvaneFrame::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QFrame::mouseReleaseEvent(event);
}
