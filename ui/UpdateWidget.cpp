#include "ui/UpdateWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "platform/log/Log.h"
#include "update/manager/VeskUpdateChecker.h"

namespace {

constexpr int kPolls = 10;
std::atomic<std::chrono::milliseconds::rep> g_pollIntervalMs{UpdateWidget::kPollInterval.count()};
// The byte command that makes the elevated service install the prepared update.
const std::vector<uint8_t> kInstallUpdateCommand = {0x00, 0x80};

// The checker's results: 0 still checking, 1 an update is available, 2 none, 3 the check failed.
constexpr int kResultAvailable = 1;
constexpr int kResultNone = 2;

UpdateWidget::ServiceSender& Sender() {
  static UpdateWidget::ServiceSender sender;
  return sender;
}

}  // namespace

UpdateWidget::UpdateWidget(QWidget* parent) : QWidget(parent) {
  BuildForm();
  CheckUpdate();
}

void UpdateWidget::SetServiceSender(ServiceSender sender) { Sender() = std::move(sender); }

void UpdateWidget::SetPollIntervalForTesting(std::chrono::milliseconds interval) {
  g_pollIntervalMs.store(interval.count());
}

void UpdateWidget::BuildForm() {
  setObjectName("UpdateWidget");
  resize(585, 163);
  setWindowTitle(tr("Form"));
  auto* horizontalLayout = new QHBoxLayout(this);
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  auto* widget = new QWidget(this);
  widget->setObjectName("widget");
  widget->setStyleSheet("background-color:rgb(55, 56, 59);");
  horizontalLayout->addWidget(widget);

  auto* verticalLayout_2 = new QVBoxLayout(widget);
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 30, 0, 20);
  auto* verticalLayout = new QVBoxLayout;
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(30, 0, 0, 0);
  verticalLayout_2->addLayout(verticalLayout);

  labelText_ = new QLabel(tr("Check Update..."), widget);
  labelText_->setObjectName("labelText");
  labelText_->setStyleSheet("color : rgb(239, 239, 239);\nfont: 12px \"微软雅黑\";\n");
  verticalLayout->addWidget(labelText_);
  verticalLayout->addItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Expanding));

  auto* horizontalLayout_2 = new QHBoxLayout;
  horizontalLayout_2->setSpacing(0);
  horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  pushButton_ = new QPushButton(tr("Cancle"), widget);
  pushButton_->setObjectName("pushButton");
  pushButton_->setMinimumSize(60, 25);
  pushButton_->setCursor(Qt::PointingHandCursor);
  pushButton_->setDefault(true);
  pushButton_->setAutoDefault(true);
  pushButton_->setProperty("stylesheet", 1);
  horizontalLayout_2->addWidget(pushButton_);
  horizontalLayout_2->addSpacing(15);
  verticalLayout->addLayout(horizontalLayout_2);

  connect(pushButton_, &QPushButton::pressed, this, &UpdateWidget::onPushButtonPressed);
}

void UpdateWidget::CheckUpdate() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  VeskUpdateChecker* checker = Singleton<VeskUpdateChecker>::Instance();
  checker->StartCheck();
  int result = 0;
  for (int poll = 0; poll < kPolls && result == 0; ++poll) {
    std::this_thread::sleep_for(std::chrono::milliseconds(g_pollIntervalMs.load()));
    result = checker->GetResult();
    if (result == 0) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  QApplication::restoreOverrideCursor();
  state_ = StateOf(result);
  CLOG(INFO) << "update check result " << result;
  ShowState();
}

UpdateWidget::State UpdateWidget::StateOf(int result) {
  switch (result) {
    case 0:  // no answer within the polls: nothing could be checked in time
      return kCheckFailed;
    case kResultAvailable:
      return kUpdateAvailable;
    case kResultNone:
      return kUpToDate;
    default:  // 3, the check failed
      return kCheckFailed;
  }
}

void UpdateWidget::ShowState() {
  if (state_ == kUpdateAvailable) {
    labelText_->setText(tr("New version available, Would you like to upgrade to the latest version?"));
    pushButton_->setText(tr("Install"));
    pushButton_->setStyleSheet(
        "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(0, 183, 255),"
        " stop:1 rgb(0, 150, 255)); border: 1px outset rgb(62, 36, 251); font: 14px; color: white; }");
  } else if (state_ == kUpToDate) {
    labelText_->setText(tr("The current version is the latest version!"));
    pushButton_->setText(tr("OK"));
  } else if (state_ == kCheckFailed) {
    labelText_->setText(tr("The update check failed. Please try again later."));
    pushButton_->setText(tr("OK"));
  }
}

void UpdateWidget::onPushButtonPressed() {
  switch (state_) {
    case kUpdateAvailable:
      Singleton<UserAnalyticsManager>::Instance()->SendAboutUpdate();
      RequestServiceUpdate();
      emit okClicked();
      break;
    case kUpToDate:
    case kCheckFailed:
      emit okClicked();
      break;
    case kChecking:
      emit cancleClicked();
      break;
  }
}

void UpdateWidget::RequestServiceUpdate() {
  CLOG(INFO) << "ask the service to install the update";
  if (!Sender()) {
    CLOG(WARNING) << "no sender to the elevated service";
    return;
  }
  Sender()(kInstallUpdateCommand);
}
