#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/OffscreenApp.h"
#include "core/utils/GlobalConfig.h"
#include "platform/shellopen/ShellOpener.h"
#include "tests/support/TestRoot.h"
#include "ui/UserGuideWifiFailedWidget.h"
#include "ui/UserGuideWifiUnstartedWidget.h"
#include "ui/UserGuideWifiUnsupportedWidget.h"
#include "ui/WifiFailedWidget.h"

// The failure pages of the guide and the failed-start dialog body: the form the Windows version
// chooses and what their buttons do.

namespace {

class HotspotFailurePagesTest : public ::testing::Test {
 protected:
  void SetUp() override { corvane::test::OffscreenApp(); }
  void TearDown() override {
    GlobalConfig::SetPathForTesting("");
    platform::ShellOpener::SetRecorder(nullptr);
  }
  void UseWindowsVersion(const std::string& version) {
    const std::string path = corvane::test::TestRoot() + "/global-config.ini";
    std::ofstream(path) << "[GENERAL]\nWindowsVersion=" << version << "\n";
    GlobalConfig::SetPathForTesting(path);
  }
  static void Release(QWidget& widget, const char* button) {
    auto* found = widget.findChild<QPushButton*>(button);
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
  }
};

TEST_F(HotspotFailurePagesTest, TheWindowsVersionChoosesTheFailedStartForms) {
  struct Case {
    std::string version;
    const char* dialogForm;
    const char* dialogButton;
    const char* pageForm;
    const char* pageButton;
  };
  for (const Case& c : {Case{"10.0", "Wififailed_Win10", "confirmButton", "UserGuideWififailed_Win10", "downloadButton"},
                        Case{"6.1", "Wififailed", "restartButton", "UserGuideWififailed", "restartButton"}}) {
    UseWindowsVersion(c.version);
    WifiFailedWidget dialog;
    UserGuideWifiFailedWidget page;
    EXPECT_EQ(dialog.objectName(), c.dialogForm) << c.version;
    EXPECT_NE(dialog.findChild<QPushButton*>(c.dialogButton), nullptr) << c.version;
    EXPECT_EQ(page.objectName(), c.pageForm) << c.version;
    EXPECT_NE(page.findChild<QPushButton*>(c.pageButton), nullptr) << c.version;
  }
}

TEST_F(HotspotFailurePagesTest, ConfirmOnWindows10ClosesTheDialogAsNotAccepted) {
  UseWindowsVersion("10.0");
  WifiFailedWidget dialog;
  QSignalSpy ok(&dialog, &WifiFailedWidget::okClicked);
  QSignalSpy cancel(&dialog, &WifiFailedWidget::cancleClicked);
  Release(dialog, "confirmButton");
  EXPECT_EQ(ok.count(), 0);
  EXPECT_EQ(cancel.count(), 1);
}

TEST_F(HotspotFailurePagesTest, DownloadOpensTheTroubleshootingPageAndClosesThePage) {
  UseWindowsVersion("10.0");
  std::vector<std::string> opened;
  platform::ShellOpener::SetRecorder([&](platform::ShellOpener::Verb, const std::string& path) {
    opened.push_back(path);
    return 0;
  });
  UserGuideWifiFailedWidget page;
  QSignalSpy cancel(&page, &UserGuideWifiFailedWidget::cancleClicked);
  Release(page, "downloadButton");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://www.tavix.com/products/software/corvane.html?type=faq#wifi-fail");
  EXPECT_EQ(cancel.count(), 1);
}

TEST_F(HotspotFailurePagesTest, TheAdapterPagesCloseTheOverlayThroughTheirOk) {
  UserGuideWifiUnstartedWidget unstarted;
  UserGuideWifiUnsupportedWidget unsupported;
  QSignalSpy unstartedCancel(&unstarted, &UserGuideWifiUnstartedWidget::cancleClicked);
  QSignalSpy unsupportedCancel(&unsupported, &UserGuideWifiUnsupportedWidget::cancleClicked);
  Release(unstarted, "okButton");
  Release(unsupported, "okButton");
  EXPECT_EQ(unstartedCancel.count(), 1);
  EXPECT_EQ(unsupportedCancel.count(), 1);
  EXPECT_EQ(unsupported.findChild<QLabel*>("labelErrorTip")->text(), "Your NIC driver unable to start hotspot. Please:");
}

}  // namespace
