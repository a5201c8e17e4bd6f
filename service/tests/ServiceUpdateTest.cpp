#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/systemtool/tests/StandInTool.h"
#include "platform/winmsg/WindowMessageEndpoint.h"
#include "service/lang/ServiceLanguageStrings.h"
#include "service/update/ServiceOfferSource.h"
#include "service/update/ServiceUpdate.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "tests/support/UpdatePackage.h"
#include "tests/support/Waiting.h"
#include "update/manager/VeskUpdateClientApi.h"
#include "update/manager/VeskUpdateManager.h"

namespace {

namespace fs = std::filesystem;

// The update client library as the update thread meets it: a request waits until it is cancelled
// or the case lets it go, and every call is noted in order.
struct WaitingLibrary {
  std::mutex mutex;
  std::condition_variable changed;
  bool requestWaiting = false;
  bool letGo = false;
  std::vector<std::string> calls;

  void Note(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
  }
  bool Called(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  std::vector<std::string> CallsFrom(const std::string& first) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::vector<std::string>(std::find(calls.begin(), calls.end(), first), calls.end());
  }
  void LetGo() {
    std::lock_guard<std::mutex> lock(mutex);
    letGo = true;
    changed.notify_all();
  }
};

WaitingLibrary& Library() {
  static WaitingLibrary library;
  return library;
}

int WaitingRequest(VU_Context*, VU_UpdateInfo*, char*, int*, char*) {
  WaitingLibrary& library = Library();
  std::unique_lock<std::mutex> lock(library.mutex);
  library.calls.push_back("RequestUpdateInfo");
  library.requestWaiting = true;
  library.changed.wait(lock, [&] { return library.letGo; });
  library.requestWaiting = false;
  library.calls.push_back("request ended");
  return 0;
}

VeskUpdateClientApi MakeWaitingLibrary() {
  return VeskUpdateClientApi{
      [] { Library().Note("Initialize"); return 0; },
      [] { Library().Note("UnInitialize"); return 0; },
      [] { Library().Note("UpdateInfoNew"); return reinterpret_cast<VU_UpdateInfo*>(0x10); },
      [](VU_UpdateInfo*) { Library().Note("UpdateInfoDestory"); return 0; },
      [](VU_UpdateInfo*, const char*) { return 0; },
      [](VU_UpdateInfo*, const char*) { return 0; },
      [](VU_UpdateInfo*, const char*) { return 0; },
      [](VU_UpdateInfo*, int) { return 0; },
      [](VU_UpdateInfo*, const char*) { return 0; },
      [](VU_UpdateInfo*, const char*) { return 0; },
      [](const char*) { Library().Note("ContextNew"); return reinterpret_cast<VU_Context*>(0x20); },
      [](VU_Context*) { Library().Note("ContextDestroy"); return 0; },
      WaitingRequest,
      [](VU_Context*) {
        Library().Note("CancelUpdate");
        Library().LetGo();
        return 1;
      },
      nullptr,
  };
}

const VeskUpdateClientApi kCancellableLibrary = MakeWaitingLibrary();

VeskUpdateClientApi MakeLibraryWithoutCancel() {
  VeskUpdateClientApi api = MakeWaitingLibrary();
  api.CancelUpdate = nullptr;
  return api;
}
const VeskUpdateClientApi kLibraryWithoutCancel = MakeLibraryWithoutCancel();

VeskUpdateClientApi MakeLibraryThatCannotStart() {
  VeskUpdateClientApi api = MakeWaitingLibrary();
  api.Initialize = [] { Library().Note("Initialize"); return -1; };
  return api;
}
const VeskUpdateClientApi kLibraryThatCannotStart = MakeLibraryThatCannotStart();

bool RequestWaiting() {
  std::lock_guard<std::mutex> lock(Library().mutex);
  return Library().requestWaiting;
}

// The update-checking thread of the service, started and ended as start-up and shut-down do. The
// update manager is the process's one: each case runs in a process of its own.
class ServiceUpdateThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVANE_CASE_IN_OWN_PROCESS();
    Singleton<VeskUpdateManager>::Instance()->ClearUpdateInfoFile();
  }

  void TearDown() override {
    Library().LetGo();
    VeskUpdateClientApi::SetForTesting(nullptr);
  }

  // UpdateCheckEnd, and whether it came back within the join limit and a margin for a busy machine.
  bool EndInTime() {
    const auto start = std::chrono::steady_clock::now();
    ServiceUpdate::UpdateCheckEnd();
    return std::chrono::steady_clock::now() - start < ServiceUpdate::kJoinLimit + std::chrono::seconds(5);
  }

  corvane::test::MessageBoxRecorder boxes_;
};

TEST_F(ServiceUpdateThreadTest, ShutDownCancelsTheWaitingRequestAndReleasesTheHandlesAfterTheThreadEnded) {
  VeskUpdateClientApi::SetForTesting(&kCancellableLibrary);
  ServiceUpdate::UpdateChecking();
  ASSERT_TRUE(corvane::test::PollUntil(RequestWaiting));
  EXPECT_TRUE(EndInTime());
  EXPECT_EQ(Library().CallsFrom("CancelUpdate"),
            (std::vector<std::string>{"CancelUpdate", "request ended", "ContextDestroy", "UpdateInfoDestory",
                                      "UnInitialize"}));
}

TEST_F(ServiceUpdateThreadTest, ARequestThatDoesNotEndInTimeKeepsTheHandles) {
  VeskUpdateClientApi::SetForTesting(&kLibraryWithoutCancel);
  ServiceUpdate::UpdateChecking();
  ASSERT_TRUE(corvane::test::PollUntil(RequestWaiting));
  corvane::test::LogCapture log;
  EXPECT_TRUE(EndInTime());
  EXPECT_TRUE(log.Contains("the update library's handles stay with it"));
  for (const char* release : {"ContextDestroy", "UpdateInfoDestory", "UnInitialize"}) {
    EXPECT_FALSE(Library().Called(release)) << release << " while the request still waits";
  }
  // The request ends later: the handles are still not freed under the thread.
  Library().LetGo();
  EXPECT_TRUE(corvane::test::PollUntil([] { return Library().Called("request ended"); }));
  EXPECT_FALSE(Library().Called("ContextDestroy"));
}

TEST_F(ServiceUpdateThreadTest, WithoutTheUpdateLibraryNoThreadStartsAndShutDownReleasesAtOnce) {
  VeskUpdateClientApi::SetForTesting(&kLibraryThatCannotStart);
  corvane::test::LogCapture log;
  ServiceUpdate::UpdateChecking();
  EXPECT_TRUE(EndInTime());
  EXPECT_TRUE(log.Contains(">> Begin Update Checking."));
  EXPECT_TRUE(log.Contains(">> Stop Update Checking."));
  EXPECT_FALSE(log.Contains(">> Begin Update."));
  EXPECT_FALSE(Library().Called("RequestUpdateInfo"));
}

// The program's exit tells the service to end; the package the teacher accepted installs meanwhile:
// the shut-down waits for the installation, which ends as the package manager would end it alone.
TEST_F(ServiceUpdateThreadTest, ShutDownWaitsForAnInstallationUnderWay) {
  corvane::test::StandInTools tools;
  const std::string installed = tools.Folder() + "/installed";
  tools.Put("apt-get", "sleep 2; touch '" + installed + "'");
  tools.Put("dpkg-query", "case \"$1\" in --search) printf 'corvane: %s\\n' \"$3\";; "
                          "*) echo 'installed 3.0.0.0';; esac");
  tools.Put("dpkg", "exec /usr/bin/dpkg \"$@\"");
  VeskUpdateManager* manager = Singleton<VeskUpdateManager>::Instance();
  const std::string package = corvane::test::MakeDebianPackage(
      fs::path(VeskUpdateManager::DownloadDirectory()) / "新版本", "corvane", "9.1.0.0");
  ASSERT_FALSE(package.empty());
  ASSERT_TRUE(manager->WriteUpdateInfoFile(package));
  std::atomic<bool> ran{false};
  std::thread install([&] { ran = manager->RunPackage(); });
  ASSERT_TRUE(corvane::test::PollUntil([&] { return manager->Installing(); }));
  corvane::test::LogCapture log;
  ServiceUpdate::UpdateCheckEnd();
  EXPECT_TRUE(fs::exists(installed)) << "the shut-down ended before the installation";
  install.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(log.Contains(">> an installation is under way: the service ends once it has ended"));
}

// The offer the service makes of a downloaded package: its own language file's texts, asked when
// the main window of the desktop user's session is open.
class ServiceOfferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string installation = corvane::test::CaseFolder() + "/服务";
    WriteFile(installation + "/lang/lang_EN.ini",
              "[General]\ncorvane_update_title=Corvane 更新\ncorvane_update_confirm=现在安装新版本吗？\n");
    WriteFile(installation + "/config/config.ini", "[GENERAL]\nLang=lang_EN\n");
    strings_ = std::make_unique<ServiceLanguageStrings>(CommonUtils::Utf8ToWide(installation + "/lang/"),
                                                        CommonUtils::Utf8ToWide(installation + "/config/config.ini"));
    manager_.SetOfferSource(std::make_shared<ServiceOfferSource>(strings_.get()));
    manager_.Init();
    const std::string mark = corvane::test::CaseFolder() + "/package-ran";
    manager_.WriteUpdateInfoFile(corvane::test::MakeUpdatePackage(
        fs::path(VeskUpdateManager::DownloadDirectory()) / "服务包", "9.1.0.0", mark));
  }

  void TearDown() override {
    manager_.ClearUpdateInfoFile();
    manager_.Release();
    platform::SetYesNoPresenter(nullptr);
  }

  static void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  corvane::test::MessageBoxRecorder boxes_;
  std::unique_ptr<ServiceLanguageStrings> strings_;
  VeskUpdateManager manager_;
};

TEST_F(ServiceOfferTest, TheOfferAsksWithTheServicesTextsOnTheDesktopUsersMainWindow) {
  platform::WindowMessageEndpoint mainWindow;
  ASSERT_TRUE(mainWindow.Open("Qt5QWindowIcon", "Corvane", [](const platform::WindowMessage&) {}));
  std::vector<std::pair<std::wstring, std::wstring>> asked;
  platform::SetYesNoPresenter([&](const std::wstring& text, const std::wstring& caption) {
    asked.emplace_back(text, caption);
    return false;
  });
  EXPECT_FALSE(manager_.OneStep(false));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, L"现在安装新版本吗？");
  EXPECT_EQ(asked[0].second, L"Corvane 更新");
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ServiceOfferTest, ACancelledOfferNeverAsksEvenWhenTheMainWindowOpensLater) {
  std::atomic<bool> asked{false};
  platform::SetYesNoPresenter([&](const std::wstring&, const std::wstring&) { return asked = true; });
  corvane::test::LogCapture log;
  std::thread update([this] { manager_.OneStep(false); });
  ASSERT_TRUE(corvane::test::PollUntil([&] { return log.Contains("Get Corvane main window begin."); }));
  manager_.CancelStep();
  platform::WindowMessageEndpoint mainWindow;
  ASSERT_TRUE(mainWindow.Open("Qt5QWindowIcon", "Corvane", [](const platform::WindowMessage&) {}));
  update.join();
  EXPECT_FALSE(asked);
}

}  // namespace
