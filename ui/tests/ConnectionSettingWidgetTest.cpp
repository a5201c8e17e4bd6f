#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "phone/link/network/LocalCommandPort.h"
#include "phone/link/network/NetworkController.h"
#include "platform/net/CommandOutput.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/TestRoot.h"
#include "ui/ConnectionDisplayTexts.h"
#include "ui/ConnectionSettingWidget.h"
#include "ui/DownloadAppWidget.h"
#include "ui/MakerSite.h"
#include "ui/tests/ProgramPanelLinks.h"

// The connection settings form against the real settings file, and the download popup's code.

namespace {

class CountingLocalPort : public LocalCommandPort {
 public:
  bool StartWorkers() override { return true; }
  bool StartServer() override { return true; }
  uint16_t ServerPort() const override { return 0; }
  std::size_t GetSessionCount() override { return 1; }
  void NotifyStatusChanged() override { ++pushes; }
  void SendStatusWithError(int) override {}
  bool Response(int, const std::string&) override { return true; }
  std::atomic<int> pushes{0};
};

class ConnectionSettingWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
    settings->Init();
    deviceName_ = settings->GetDeviceName();
    password_ = settings->GetPassword();
    Singleton<NetworkController>::Instance()->AttachLocalCommandPort(&localPort_);
  }
  // The form stores the name and the password in the program's single settings: the next case
  // finds them as this one did.
  void TearDown() override {
    Singleton<NetworkController>::Instance()->AttachLocalCommandPort(nullptr);
    ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
    settings->SetDeviceName(deviceName_);
    settings->SetPassword(password_);
  }

  static std::string ConfigText() {
    std::ifstream file(GetConfigDirectoryA() + "/config.ini");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static QLineEdit* Field(QWidget& form, const char* name) { return form.findChild<QLineEdit*>(name); }
  static QPushButton* Button(QWidget& form, const char* name) { return form.findChild<QPushButton*>(name); }

  CountingLocalPort localPort_;
  std::wstring deviceName_;
  std::wstring password_;
};

TEST_F(ConnectionSettingWidgetTest, TypedNameAndPasswordAreStoredCleanedOnce) {
  ConnectionSettingWidget form(ProgramPanelLinks().localStatusChanged);
  QSignalSpy ok(&form, &ConnectionSettingWidget::okClicked);
  Field(form, "lineEditComputerName")->clear();
  QTest::keyClicks(Field(form, "lineEditComputerName"), " my pc ");
  Field(form, "lineEditPassword")->clear();
  QTest::keyClicks(Field(form, "lineEditPassword"), "ab c!9");
  QTest::mouseClick(Button(form, "okButton"), Qt::LeftButton);

  EXPECT_EQ(ok.count(), 1);
  const std::string config = ConfigText();
  EXPECT_NE(config.find("DeviceName=mypc"), std::string::npos) << config;
  EXPECT_NE(config.find("Password=abc9"), std::string::npos) << config;
  EXPECT_EQ(localPort_.pushes.load(), 1);
  EXPECT_EQ(GetDisplayComputerName(), "mypc");
  EXPECT_EQ(GetDisplayPassword(), "abc9");
}

TEST_F(ConnectionSettingWidgetTest, OkWithoutEditsWritesNothing) {
  Singleton<ApplicationSetting>::Instance()->SetDeviceName(L"class room");
  const std::string before = ConfigText();
  ConnectionSettingWidget form(ProgramPanelLinks().localStatusChanged);
  EXPECT_EQ(Field(form, "lineEditComputerName")->text(), "classroom");
  EXPECT_EQ(Field(form, "lineEditPassword")->text(), "");
  QTest::mouseClick(Button(form, "okButton"), Qt::LeftButton);
  EXPECT_EQ(ConfigText(), before);
  EXPECT_EQ(localPort_.pushes.load(), 0);
  EXPECT_EQ(GetDisplayPassword(), "No Password");
}

TEST_F(ConnectionSettingWidgetTest, AClearedNameShowsTheHintAndDisablesOk) {
  ConnectionSettingWidget form(ProgramPanelLinks().localStatusChanged);
  form.show();
  auto* hint = form.findChild<QLabel*>("emptyComputerNameHint");
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->isVisible());
  QLineEdit* name = Field(form, "lineEditComputerName");
  name->clear();
  QTest::keyClicks(name, "  ");
  EXPECT_TRUE(hint->isVisible());
  EXPECT_FALSE(Button(form, "okButton")->isEnabled());
  QTest::keyClicks(name, "a");
  EXPECT_FALSE(hint->isVisible());
  EXPECT_TRUE(Button(form, "okButton")->isEnabled());
}

TEST_F(ConnectionSettingWidgetTest, ThePasswordFieldTakesSixteenLettersOrDigits) {
  ConnectionSettingWidget form(ProgramPanelLinks().localStatusChanged);
  QLineEdit* password = Field(form, "lineEditPassword");
  QTest::keyClicks(password, "Ab1-_ !" + QString(20, 'x'));
  EXPECT_EQ(password->text(), "Ab1" + QString(13, 'x'));
}

TEST_F(ConnectionSettingWidgetTest, TheDownloadPopupShowsTheAppDownloadCode) {
  const char* zbarimg = "/usr/bin/zbarimg";
  if (::access(zbarimg, X_OK) != 0) {
    GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
  }
  QWidget frame;
  DownloadAppWidget popup(&frame);
  popup.show();
  auto* code = popup.findChild<QLabel*>("labelDownApp");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->size(), QSize(100, 100));
  const QString picture = QString::fromStdString(corvane::test::TestRoot() + "/download-code.png");
  // Magnified and framed in white, as a camera would see it on the screen.
  QImage shown = code->grab().toImage().scaled(300, 300);
  QImage framed(340, 340, QImage::Format_RGB32);
  framed.fill(Qt::white);
  QPainter(&framed).drawImage(20, 20, shown);
  ASSERT_TRUE(framed.save(picture));
  std::string decoded;
  ASSERT_EQ(platform::CommandOutput::Run(zbarimg, {"--quiet", "--raw", picture.toStdString()}, 4096, 30000, decoded), 0);
  EXPECT_EQ(decoded, MakerSite::kAppDownloadPage + "\n");
  EXPECT_TRUE(popup.findChild<QLabel*>("labelDownloadAppTip")->text().contains("Download App"));
}

}  // namespace
