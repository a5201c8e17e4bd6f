#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/tests/AnalyticsServer.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"
#include "core/utils/GlobalConfig.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/tests/HotspotTestSupport.h"
#include "platform/net/Adapters.h"
#include "tests/support/TestRoot.h"
#include "ui/HotspotStatusManager.h"
#include "ui/tests/ProgramPanelLinks.h"

// What the failure dialog of a failed start reports to the analytics service when it is closed.

TEST(HotspotFailureAnalyticsTest, ConfirmOnWindows10RejectsTheDialogAndReportsTheClosedTips) {
  CORVANE_CASE_IN_OWN_PROCESS();
  if (!corvane::test::EnterPrivateNetwork()) {
    GTEST_SKIP() << "needs root and ip(8) for a private network namespace";
  }
  corvane::test::OffscreenApp();
  corvane::test::UseFakeNetwork("52:54:00:00:00:01");
  const std::string config = corvane::test::TestRoot() + "/global-config.ini";
  std::ofstream(config) << "[GENERAL]\nWindowsVersion=10.0\n";
  GlobalConfig::SetPathForTesting(config);
  corvane::test::AnalyticsServer server;
  ASSERT_TRUE(server.Started());
  server.Configure();
  UserAnalyticsManager* analytics = Singleton<UserAnalyticsManager>::Instance();
  analytics->Init();

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hotspotSwitch = new QCheckBox(&window);
  auto* label = new QLabel(&window);
  layout->addWidget(hotspotSwitch);
  layout->addWidget(label);
  window.show();
  Singleton<HotspotController>::Instance();
  HotspotStatusManager manager(ProgramPanelLinks(), 1);
  manager.BindHotspotSwitch(hotspotSwitch, label, false);

  bool confirmed = false;
  auto* poll = new QTimer(&window);
  QObject::connect(poll, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    auto* confirm = box != nullptr ? box->findChild<QPushButton*>("confirmButton") : nullptr;
    if (confirm != nullptr) {
      poll->stop();
      confirmed = true;
      QTest::mouseClick(confirm, Qt::LeftButton);
    }
  });
  poll->start(20);
  emit manager.startupWifiFailed(HotspotController::StartFailed);
  ASSERT_TRUE(corvane::test::WaitUntil([&] { return confirmed; }, std::chrono::seconds(20)));

  const std::vector<std::string> names = server.WaitForEvents({"Connect_Launch_Hotspot_Failed_Close_Tips"});
  EXPECT_NE(std::find(names.begin(), names.end(), "Connect_Launch_Hotspot_Failed_Close_Tips"), names.end());
  analytics->UnInit();
  GlobalConfig::SetPathForTesting("");
  platform::Adapters::SetSysfsRootForTesting("");
}
