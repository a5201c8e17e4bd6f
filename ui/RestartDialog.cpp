#include "ui/RestartDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "platform/log/Log.h"
#include "platform/process/Process.h"
#include "ui/ConfiguredCommand.h"
#include "ui/FormParts.h"

namespace {

constexpr char kRestartSetting[] = "RestartCommand";
constexpr char kDefaultRestart[] = "/usr/bin/systemctl reboot";
constexpr long kRestartWaitMs = 30000;

void RunRestartCommand() {
  std::vector<std::string> argv;
  if (!ConfiguredCommand::Read(kRestartSetting, kDefaultRestart, argv)) {
    return;
  }
  CLOG(INFO) << "restart the computer: " << argv[0];
  pid_t pid = 0;
  if (!platform::Process::Start(argv[0], {argv.begin() + 1, argv.end()}, pid)) {
    return;
  }
  int exitCode = 0;
  if (platform::Process::Wait(pid, kRestartWaitMs, exitCode) == platform::Process::WaitResult::kTimedOut) {
    CLOG(WARNING) << "the restart command still runs; not waited for any longer";
    std::thread([pid] {
      int code = 0;
      platform::Process::Wait(pid, -1, code);
    }).detach();
    return;
  }
  CLOG(INFO) << "restart command ended with " << exitCode;
}

}  // namespace

RestartDialog::RestartDialog(QWidget* parent) : QWidget(parent) {
  setObjectName("RestartDialog");
  setFixedSize(500, 161);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(50, 45, 20, 20));
  layout->setSpacing(45);
  QWidget* inner = layout->parentWidget();
  layout->addWidget(MakeFormText("labelErrorTip", tr("Are you sure you want to restart your computer now?"), inner));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* cancelButton = MakeFormButton("cancelButton", tr("Cancel"), inner);
  buttons->addWidget(cancelButton);
  QPushButton* restartButton = MakeFormButton("restartButton", tr("Restart"), inner);
  buttons->addWidget(restartButton);
  layout->addLayout(buttons);

  connect(cancelButton, &QPushButton::released, this, &RestartDialog::cancleClicked);
  connect(restartButton, &QPushButton::released, this, &RestartDialog::onRestartButtonPressed);
}

void RestartDialog::onRestartButtonPressed() {
  Singleton<UserAnalyticsManager>::Instance()->SendConnectLaunchHotspotFailedReboot();
  RunRestartCommand();
  emit okClicked();
}
