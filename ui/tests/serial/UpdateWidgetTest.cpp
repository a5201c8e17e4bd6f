#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/notify/Singleton.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/VersionMarker.h"
#include "phone/hotspot/service/ServiceCommand.h"
#include "phone/link/packet/CommandPacket.h"
#include "platform/msgbox/MessageBox.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/ServiceSocketPeer.h"
#include "ui/UpdateWidget.h"
#include "update/manager/VeskUpdateChecker.h"
#include "update/manager/VeskUpdateClientApi.h"
#include "update/manager/VeskUpdateManager.h"

namespace fs = std::filesystem;

namespace {

// The update service's answer: after `delay`, a downloaded package; or nothing until released.
struct FakeService {
  std::mutex mutex;
  std::condition_variable released;
  bool hold = false;
  std::chrono::milliseconds delay{0};
  std::string packagePath;
};

FakeService& Fake() {
  static FakeService fake;
  return fake;
}

int Ok() { return 0; }
int OkWithInfo(VU_UpdateInfo*) { return 0; }
int OkWithText(VU_UpdateInfo*, const char*) { return 0; }
int OkWithType(VU_UpdateInfo*, int) { return 0; }
int OkWithContext(VU_Context*) { return 0; }
VU_UpdateInfo* NewInfo() { return reinterpret_cast<VU_UpdateInfo*>(0x10); }
VU_Context* NewContext(const char*) { return reinterpret_cast<VU_Context*>(0x20); }

int Request(VU_Context*, VU_UpdateInfo*, char* path, int* packageType, char*) {
  FakeService& fake = Fake();
  std::unique_lock<std::mutex> lock(fake.mutex);
  fake.released.wait_for(lock, fake.delay);
  fake.released.wait(lock, [&] { return !fake.hold; });
  if (fake.packagePath.empty()) {
    return 0;
  }
  std::snprintf(path, 260, "%s", fake.packagePath.c_str());
  *packageType = 1;
  return 1;
}

const VeskUpdateClientApi kFakeApi = {Ok,         Ok,         NewInfo,    OkWithInfo, OkWithText, OkWithText,
                                      OkWithText, OkWithType, OkWithText, OkWithText, NewContext, OkWithContext,
                                      Request,    nullptr,    nullptr};
// The library as it is when no update service listens: no context.
VU_Context* NoContext(const char*) { return nullptr; }
const VeskUpdateClientApi kNoServiceApi = {Ok,         Ok,         NewInfo,    OkWithInfo, OkWithText, OkWithText,
                                           OkWithText, OkWithType, OkWithText, OkWithText, NoContext, OkWithContext,
                                           Request,    nullptr,    nullptr};

// A listener at the elevated service's socket in the test's runtime folder.
class ServicePort {
 public:
  bool Bound() const { return peer_.Bound(); }

  // Every datagram that arrives within `wait`.
  std::vector<std::vector<uint8_t>> Received(int waitMs) {
    std::vector<std::vector<uint8_t>> datagrams;
    for (std::vector<uint8_t> bytes = peer_.Receive(waitMs); !bytes.empty(); bytes = peer_.Receive(waitMs)) {
      datagrams.push_back(bytes);
    }
    return datagrams;
  }

 private:
  corvane::test::ServiceSocketPeer peer_;
};

// The program's single update checker keeps a found update for good: each case has a process of its
// own.
class UpdateWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVANE_CASE_IN_OWN_PROCESS();
    ranHere_ = true;
    corvane::test::OffscreenApp();
    VeskUpdateManager().ClearUpdateInfoFile();
    VeskUpdateClientApi::SetForTesting(&kFakeApi);
    UpdateWidget::SetServiceSender([](const std::vector<uint8_t>& command) {
      ForwardByteCommandToService(CommandPacket(command.data(), static_cast<int32_t>(command.size())));
    });
  }

  void TearDown() override {
    if (!ranHere_) {
      return;  // the case ran elsewhere
    }
    {
      std::lock_guard<std::mutex> lock(Fake().mutex);
      Fake().hold = false;
    }
    Fake().released.notify_all();
    // The check thread ends before the next case (or the process) goes on.
    for (int i = 0; i < 500 && Singleton<VeskUpdateChecker>::Instance()->GetResult() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    UpdateWidget::SetServiceSender(nullptr);
    UpdateWidget::SetPollIntervalForTesting(UpdateWidget::kPollInterval);
  }

  // An installer of a version that is not the running program's, waiting in the download folder.
  static std::string MakePackage() {
    const fs::path folder = fs::path(VeskUpdateManager::DownloadDirectory()) / "appkey";
    fs::create_directories(folder);
    const std::string path = (folder / "package.deb").string();
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\nexit 0\n# " << CORVANE_VERSION_MARKER_PREFIX << "3.9.0.0"
                                          << '\0' << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  static QString Text(UpdateWidget& widget, const char* name) {
    if (auto* label = widget.findChild<QLabel*>(name)) {
      return label->text();
    }
    return widget.findChild<QPushButton*>(name)->text();
  }

  bool ranHere_ = false;
};

TEST_F(UpdateWidgetTest, AnUpdateFoundWhileWaitingIsOfferedAndInstallAsksTheServiceOnce) {
  ServicePort service;
  ASSERT_TRUE(service.Bound());
  {
    std::lock_guard<std::mutex> lock(Fake().mutex);
    Fake().delay = std::chrono::milliseconds(1200);  // the third poll sees it
    Fake().packagePath = MakePackage();
  }
  const auto start = std::chrono::steady_clock::now();
  UpdateWidget widget(nullptr);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::milliseconds(4500));
  EXPECT_EQ(Text(widget, "labelText"), "New version available, Would you like to upgrade to the latest version?");
  EXPECT_EQ(Text(widget, "pushButton"), "Install");

  QSignalSpy ok(&widget, &UpdateWidget::okClicked);
  QTest::mousePress(widget.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
  EXPECT_EQ(ok.count(), 1);
  const auto datagrams = service.Received(500);
  ASSERT_EQ(datagrams.size(), 1u);
  EXPECT_EQ(datagrams[0], (std::vector<uint8_t>{0x00, 0x80}));
}

// No answer within the polls is a check that could not be made, not an up-to-date program.
TEST_F(UpdateWidgetTest, ACheckStillRunningIsReportedAsNotChecked) {
  {
    std::lock_guard<std::mutex> lock(Fake().mutex);
    Fake().hold = true;
    Fake().packagePath.clear();
  }
  // The wait's end is under test, not its length.
  UpdateWidget::SetPollIntervalForTesting(std::chrono::milliseconds(50));
  UpdateWidget widget(nullptr);
  EXPECT_EQ(Singleton<VeskUpdateChecker>::Instance()->GetResult(), 0) << "the check was to be still running";
  EXPECT_EQ(Text(widget, "labelText"), "The update check failed. Please try again later.");
  EXPECT_EQ(Text(widget, "pushButton"), "OK");
  QSignalSpy ok(&widget, &UpdateWidget::okClicked);
  QTest::mousePress(widget.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
  EXPECT_EQ(ok.count(), 1);
}

// A check that ended: what the service answered, and what the dialog then says.
struct FinishedCheck {
  const char* name;
  bool packageWaits;
  // The update record cannot be written (a folder stands in its place), so a package the service
  // reports cannot be kept.
  bool recordUnwritable;
  // No update service was reached at start-up.
  bool noService;
  const char* text;
};

class UpdateWidgetFinishedTest : public UpdateWidgetTest, public ::testing::WithParamInterface<FinishedCheck> {};

// Neither outcome offers anything to install: "OK" accepts the dialog, and the service hears nothing.
TEST_P(UpdateWidgetFinishedTest, SaysWhatTheCheckFoundAndOkOnlyClosesTheDialog) {
  const FinishedCheck& check = GetParam();
  ServicePort service;
  ASSERT_TRUE(service.Bound());
  if (check.recordUnwritable) {
    const fs::path record = fs::path(GetConfigDirectoryA()) / "VeskUpdateInfo.txt";
    fs::remove(record);
    fs::create_directories(record / "in-the-way");
  }
  {
    std::lock_guard<std::mutex> lock(Fake().mutex);
    Fake().packagePath = check.packageWaits ? MakePackage() : std::string();
  }
  if (check.noService) {
    // Init loads the update texts, which this test does not ship: no box about them.
    platform::SetMessageBoxPresenter([](const std::wstring&, const std::wstring&) {});
    VeskUpdateClientApi::SetForTesting(&kNoServiceApi);
    EXPECT_FALSE(Singleton<VeskUpdateManager>::Instance()->Init());
    VeskUpdateClientApi::SetForTesting(&kFakeApi);
    platform::SetMessageBoxPresenter(nullptr);
  }
  UpdateWidget widget(nullptr);
  EXPECT_EQ(Singleton<VeskUpdateChecker>::Instance()->GetResult(), check.recordUnwritable || check.noService ? 3 : 2);
  EXPECT_EQ(Text(widget, "labelText"), check.text);
  EXPECT_EQ(Text(widget, "pushButton"), "OK");
  QSignalSpy ok(&widget, &UpdateWidget::okClicked);
  QTest::mousePress(widget.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
  EXPECT_EQ(ok.count(), 1);
  EXPECT_TRUE(service.Received(300).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, UpdateWidgetFinishedTest,
    ::testing::Values(FinishedCheck{"NoUpdate", false, false, false, "The current version is the latest version!"},
                      FinishedCheck{"RecordCannotBeWritten", true, true, false,
                                    "The update check failed. Please try again later."},
                      FinishedCheck{"NoUpdateService", false, false, true,
                                    "The update check failed. Please try again later."}),
    [](const ::testing::TestParamInfo<FinishedCheck>& info) { return std::string(info.param.name); });

}  // namespace
