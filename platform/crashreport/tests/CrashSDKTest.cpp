#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/crashreport/CrashSDK.h"
#include "platform/text/TextCodec.h"
#include "tests/support/TestRoot.h"

namespace {

const wchar_t* LogText() { return L"last log line \u00e9"; }

// Stands for a callback that needs a lock the crashing thread holds.
const wchar_t* LogTextThatHangs() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

CrashReportParams Params() {
  CrashReportParams params{};
  const std::u16string key = u"appkey-123";
  const std::u16string version = u"3.1.0.7";
  const std::u16string device = u"0123456789abcdef0123456789abcdef";
  key.copy(params.appKey, key.size());
  version.copy(params.appVersion, version.size());
  device.copy(params.deviceId, device.size());
  return params;
}

std::string Folder(const char* name) {
  const std::string folder = corvane::test::CaseFolder() + "/" + name;
  std::filesystem::create_directories(folder);
  return folder;
}

void CrashWith(const std::string& folder, CrashLogTextCallback callback) {
  const std::wstring wide = platform::TextCodec::Utf8ToWide(folder);
  if (InitSDK(wide.c_str(), Params(), callback)) {
    ::raise(SIGSEGV);
  }
}

// A fatal signal sent to the process from outside while this thread blocks it: the kernel hands it
// to another thread that takes it, if there is one, before this thread unblocks.
void KilledFromOutsideWith(const std::string& folder, CrashLogTextCallback callback) {
  const std::wstring wide = platform::TextCodec::Utf8ToWide(folder);
  if (!InitSDK(wide.c_str(), Params(), callback)) {
    return;
  }
  sigset_t segv;
  sigemptyset(&segv);
  sigaddset(&segv, SIGSEGV);
  ::pthread_sigmask(SIG_BLOCK, &segv, nullptr);
  ::kill(::getpid(), SIGSEGV);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::pthread_sigmask(SIG_UNBLOCK, &segv, nullptr);
}

std::string OnlyReport(const std::string& folder) {
  std::string text;
  int reports = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().rfind("crash-", 0), 0u);
    std::ifstream in(entry.path());
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    ++reports;
  }
  EXPECT_EQ(reports, 1);
  return text;
}

// The death tests fork without exec ("fast" style), so the child writes into this test's folder;
// the parent starts no thread of its own before them.
class CrashSDKTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(CrashSDKTest, FatalSignalWritesTheReportAndStillEndsTheProcess) {
  const std::string folder = Folder("崩溃报告");
  EXPECT_EXIT(CrashWith(folder, LogText), ::testing::KilledBySignal(SIGSEGV), "");
  const std::string report = OnlyReport(folder);
  for (const char* expected : {"AppKey: appkey-123\n", "AppVersion: 3.1.0.7\n",
                               "DeviceId: 0123456789abcdef0123456789abcdef\n", "Signal: SIGSEGV 11\n", "Pid: ",
                               "Backtrace:\n", "Log:\nlast log line \xc3\xa9\n"}) {
    EXPECT_NE(report.find(expected), std::string::npos) << expected << "\n" << report;
  }
}

TEST_F(CrashSDKTest, ASignalFromOutsideNeverLandsOnTheThreadThatFetchesTheLogText) {
  const std::string folder = Folder("dumps");
  EXPECT_EXIT(KilledFromOutsideWith(folder, LogText), ::testing::KilledBySignal(SIGSEGV), "");
  const std::string report = OnlyReport(folder);
  EXPECT_NE(report.find("Log:\nlast log line \xc3\xa9\n"), std::string::npos) << report;
}

TEST_F(CrashSDKTest, ReportGoesWithoutLogTextWhenTheCallbackHangs) {
  const std::string folder = Folder("dumps");
  EXPECT_EXIT(CrashWith(folder, LogTextThatHangs), ::testing::KilledBySignal(SIGSEGV), "");
  const std::string report = OnlyReport(folder);
  EXPECT_NE(report.find("AppKey: appkey-123\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Log:\n(no log text)\n"), std::string::npos) << report;
}

}  // namespace
