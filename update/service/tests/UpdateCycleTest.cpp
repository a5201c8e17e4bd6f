#include "update/service/cycle/UpdateCycle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/identity/MD5.h"
#include "tests/support/Hex.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/AppDownloadTable.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/apps/UpdateStop.h"
#include "update/service/apps/VersionOrder.h"
#include "update/service/cloud/VeskUpdate.h"
#include "update/service/tests/ServiceTestData.h"
#include "update/service/tests/UpdateCloud.h"
#include "update/service/tests/ZipFixture.h"

namespace fs = std::filesystem;
using corvane::test::kTestAppKey;

namespace {

constexpr char kCycleLowerA[] = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr char kCycleLowerB[] = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
// An installer that records the arguments it was given beside itself.
constexpr char kRecordingInstaller[] = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv\"\n";

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class UpdateCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud_.Started());
    UpdateStop::Clear();
    fs::create_directories(UpdateFolders::ConfigDirectory());
    configFile_ = AppConfigFile::ConfigFilePath(kTestAppKey);
    fs::remove(configFile_);
    fs::remove_all(UpdateFolders::DownloadDirectory());
    Owner("AppKey", kTestAppKey);
    Owner("AppName", "课件");
    Owner("VersionBak", "1.0");
    Owner("UpdateType", "AutoUpdate");
    Owner("IsDeltaUpdate", "false");
  }
  void TearDown() override {
    UpdateStop::Clear();
    AppDownloadTable::SetClock(nullptr);
  }

  void Owner(const std::string& key, const std::string& value) {
    ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(configFile_, key, value));
  }
  std::string Value(const std::string& section, const std::string& key) {
    std::string value;
    AppConfigFile::GetIniValue(configFile_, section, key, value);
    return value;
  }
  static Json::Value Answer(int status, const std::string& body) {
    Json::Value answer;
    answer["status"] = status;
    answer["body"] = body;
    return answer;
  }
  // The cloud's flat answer offering `version` of the package served as `file`.
  std::string Offer(const std::string& version, const std::string& file, const std::string& bytes) {
    return R"({"hasUpdate":true,"delta":false,"isForceInstall":true,"name":"课件","originVersionCode":"1.0",)"
           R"("targetVersionCode":")" + version + R"(","downloadUrl":")" + cloud_.Url() + "/files/" + file +
           R"(","fileMd5":")" + MD5(bytes).ToString() + R"("})";
  }
  // How a file is sent: whole, half then nothing for a minute, or a byte every half second.
  enum class Sending { kWhole, kStall, kTrickle };
  void Serve(const std::string& key, const Json::Value& updateAnswer, const std::string& file = "",
             const std::string& bytes = "", Sending sending = Sending::kWhole) {
    scenario_["update"][key] = updateAnswer;
    if (!file.empty()) {
      scenario_["files"][file]["status"] = 200;
      scenario_["files"][file]["body_hex"] = corvane::test::Hex(bytes);
      scenario_["files"][file]["stall"] = sending == Sending::kStall;
      scenario_["files"][file]["trickle"] = sending == Sending::kTrickle;
    }
    cloud_.SetScenario(scenario_);
  }
  // The paths the cloud was asked for since the last call, ended by a marker request of ours.
  std::vector<std::string> Requests() {
    std::string ignored;
    VeskUpdate::PullData(cloud_.Url() + "/marker", ignored);
    std::vector<std::string> paths;
    for (Json::Value request = cloud_.NextRequest(); !request.isNull(); request = cloud_.NextRequest()) {
      if (request["path"] == "/marker") {
        return paths;
      }
      paths.push_back(request["path"].asString());
    }
    ADD_FAILURE() << "the marker request never came";
    return paths;
  }
  std::string Package(const std::string& key, const std::string& name) {
    return AppConfigFile::AppDownloadFolder(key) + "/" + name;
  }

  corvane::test::UpdateCloud cloud_;
  Json::Value scenario_;
  std::string configFile_;
  const std::string installer_ = std::string(kRecordingInstaller) + "# 安装包 1.1\n";
};

TEST_F(UpdateCycleTest, AnInstallerIsFetchedOnceKeptWhileRightAndFetchedAgainWhenWrong) {
  Serve(kTestAppKey, Answer(200, Offer("1.1", "pkg-1.1", installer_)), "pkg-1.1", installer_);
  UpdateCycle::DownloadProgram(configFile_);
  EXPECT_EQ(FileText(Package(kTestAppKey, "1.1.exe")), installer_);
  EXPECT_EQ(Value("Owner", "Version"), "1.1");
  EXPECT_EQ(Value("Owner", "MD5"), MD5(installer_).ToString());
  EXPECT_EQ(Value("Owner", "IsForceInstall"), "true");
  EXPECT_EQ(Requests(), (std::vector<std::string>{"/api/v1/update", "/files/pkg-1.1", "/files/pkg-1.1.sig"}));

  corvane::test::LogCapture log;
  UpdateCycle::DownloadProgram(configFile_);
  EXPECT_TRUE(log.Contains("has download exe,stop download"));
  EXPECT_EQ(Requests(), std::vector<std::string>{}) << "nobody is asked while the package is in place";

  std::ofstream(Package(kTestAppKey, "1.1.exe"), std::ios::binary) << "damaged";
  UpdateCycle::DownloadProgram(configFile_);
  EXPECT_EQ(FileText(Package(kTestAppKey, "1.1.exe")), installer_);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"/api/v1/update", "/files/pkg-1.1", "/files/pkg-1.1.sig"}));
}

TEST_F(UpdateCycleTest, AFailedQueryKeepsThePackageAndNoUpdateRemovesIt) {
  Serve(kTestAppKey, Answer(200, Offer("1.1", "pkg-1.1", installer_)), "pkg-1.1", installer_);
  UpdateCycle::DownloadProgram(configFile_);
  ASSERT_TRUE(fs::exists(Package(kTestAppKey, "1.1.exe")));
  Owner("VersionBak", "1.1");  // installed meanwhile, so the cycle asks again

  Serve(kTestAppKey, Answer(500, Offer("1.2", "pkg-1.1", installer_)));
  UpdateCycle::DownloadProgram(configFile_);
  EXPECT_TRUE(fs::exists(Package(kTestAppKey, "1.1.exe")));
  EXPECT_EQ(Value("Owner", "Version"), "1.1");

  Serve(kTestAppKey, Answer(200, R"({"hasUpdate":false})"));
  UpdateCycle::DownloadProgram(configFile_);
  EXPECT_FALSE(fs::exists(AppConfigFile::AppDownloadFolder(kTestAppKey)));
}

TEST_F(UpdateCycleTest, CloudVersionsThatAreNoPlainNamesFetchNothingAndTheNextCycleWorks) {
  for (const std::string version : {"../1.1", "1.1/..", "..\\1.1"}) {
    Serve(kTestAppKey, Answer(200, Offer(version, "pkg-1.1", installer_)), "pkg-1.1", installer_);
    UpdateCycle::DownloadProgram(configFile_);
    EXPECT_EQ(Requests(), std::vector<std::string>{"/api/v1/update"}) << version;
    EXPECT_FALSE(fs::exists(fs::path(UpdateFolders::DownloadDirectory()) / "1.1.exe")) << version;
    EXPECT_EQ(Value("Owner", "Version"), "") << version;
  }
  Serve(kTestAppKey, Answer(200, Offer("1.1", "pkg-1.1", installer_)), "pkg-1.1", installer_);
  UpdateCycle::DownloadProgram(configFile_);
  EXPECT_EQ(FileText(Package(kTestAppKey, "1.1.exe")), installer_);
}

TEST_F(UpdateCycleTest, LowerApplicationsGetTheirInstallersEvenWithoutAnOwnUpdate) {
  ASSERT_TRUE(AppConfigFile::SetIniValue(configFile_, "Lower", "AppKeys", std::string(kCycleLowerA) + ", " + kCycleLowerB));
  ASSERT_TRUE(AppConfigFile::SetIniValue(configFile_, kCycleLowerA, "VersionBak", "2.0"));
  ASSERT_TRUE(AppConfigFile::SetIniValue(configFile_, kCycleLowerA, "Platform", "Linux"));
  ASSERT_TRUE(AppConfigFile::SetIniValue(configFile_, kCycleLowerB, "VersionBak", "3.0"));
  const std::string packageA = "下级 A 2.1";
  const std::string packageB = "下级 B 3.1";
  Serve(kTestAppKey, Answer(200, R"({"hasUpdate":false})"));
  Serve(kCycleLowerA, Answer(200, Offer("2.1", "a-2.1", packageA)), "a-2.1", packageA);
  Serve(kCycleLowerB, Answer(200, Offer("3.1", "b-3.1", packageB)), "b-3.1", packageB);

  UpdateCycle::DownloadProgram(configFile_);

  EXPECT_EQ(FileText(Package(kCycleLowerA, "2.1.deb")), packageA);
  EXPECT_EQ(FileText(Package(kCycleLowerB, "3.1.exe")), packageB);
  EXPECT_EQ(Value(kCycleLowerA, "Version"), "2.1");
  EXPECT_EQ(Value(kCycleLowerA, "MD5"), MD5(packageA).ToString());
  EXPECT_EQ(Value(kCycleLowerB, "Version"), "3.1");
  EXPECT_EQ(Value(kCycleLowerB, "MD5"), MD5(packageB).ToString());
}

TEST_F(UpdateCycleTest, AnImmediateUpdateStartsTheInstallerSilently) {
  Owner("UpdateType", "Immediately");
  Serve(kTestAppKey, Answer(200, Offer("1.1", "pkg-1.1", installer_)), "pkg-1.1", installer_);
  UpdateCycle::DownloadProgram(configFile_);
  const std::string argv = Package(kTestAppKey, "argv");
  EXPECT_TRUE(corvane::test::PollUntil([&] { return FileText(argv) == "/S\n"; })) << FileText(argv);
}

TEST_F(UpdateCycleTest, ADeltaArchiveIsPreparedOnceBesideTheInstalledVersion) {
  const fs::path apps = fs::path(corvane::test::CaseFolder()) / "apps" / "课件";
  fs::create_directories(apps / "课件_1.0");
  std::ofstream(apps / "课件_1.0" / "kept.txt") << "kept";
  Owner("InstallDir", (apps / "课件_1.0").string());
  Json::Value entries(Json::arrayValue);
  entries.append(Json::Value(Json::objectValue));
  entries[0]["name"] = "新.txt";
  entries[0]["data"] = "new";
  const std::string archivePath = corvane::test::CaseFolder() + "/delta.zip";
  ASSERT_TRUE(corvane::test::MakeZip(archivePath, entries));
  const std::string archive = FileText(archivePath);
  std::string offer = Offer("1.1", "delta-1.1", archive);
  offer.replace(offer.find(R"("delta":false)"), 13, R"("delta":true)");
  Serve(kTestAppKey, Answer(200, offer), "delta-1.1", archive);

  UpdateCycle::DownloadProgram(configFile_);

  EXPECT_EQ(FileText((apps / "课件_1.1" / "新.txt").string()), "new");
  EXPECT_EQ(FileText((apps / "课件_1.1" / "kept.txt").string()), "kept");
  EXPECT_EQ(Value("Owner", "DeltaReady"), "true");
  EXPECT_EQ(Value("Owner", "IsDeltaUpdate"), "true");
  EXPECT_TRUE(fs::exists(Package(kTestAppKey, "1.0-1.1.zip")));
  EXPECT_EQ(Requests(), (std::vector<std::string>{"/api/v1/update", "/files/delta-1.1", "/files/delta-1.1.sig"}));

  corvane::test::LogCapture log;
  UpdateCycle::DownloadProgram(configFile_);
  EXPECT_TRUE(log.Contains("has prepare DeltaUpdate,stop download"));
  EXPECT_EQ(Requests(), std::vector<std::string>{});
}

TEST_F(UpdateCycleTest, AnApplicationCountsAsBusyForTenSecondsAfterItsCycle) {
  std::atomic<long long> elapsedMs{0};
  const auto start = std::chrono::steady_clock::now();
  AppDownloadTable::SetClock([&] { return start + std::chrono::milliseconds(elapsedMs.load()); });
  const std::string key = "cccccccccccccccccccccccccccccccccccccccc";
  EXPECT_FALSE(AppDownloadTable::IsAppDownloading(key));
  Owner("AppKey", key);
  Serve(key, Answer(200, R"({"hasUpdate":false})"));
  UpdateCycle::DownloadProgram(configFile_);
  elapsedMs = 5000;
  EXPECT_TRUE(AppDownloadTable::IsAppDownloading(key));
  elapsedMs = 11000;
  EXPECT_FALSE(AppDownloadTable::IsAppDownloading(key));
  EXPECT_TRUE(AppDownloadTable::IsAppDownloading(""));
}

TEST_F(UpdateCycleTest, AConfigurationWithoutKeyDoesNothing) {
  Owner("AppKey", "");
  corvane::test::LogCapture log;
  UpdateCycle::DownloadProgram(configFile_);
  EXPECT_TRUE(log.Contains("appKey is empty:"));
  EXPECT_EQ(Requests(), std::vector<std::string>{});
}

TEST_F(UpdateCycleTest, AStopEndsACycleStalledInItsDownload) {
  const std::string big(4 * 1024 * 1024, 'p');
  Serve(kTestAppKey, Answer(200, Offer("1.1", "pkg-1.1", big)), "pkg-1.1", big, Sending::kStall);
  auto cycle = std::async(std::launch::async, [&] { UpdateCycle::DownloadProgram(configFile_); });
  EXPECT_EQ(cloud_.NextRequest()["path"], "/api/v1/update");
  EXPECT_EQ(cloud_.NextRequest()["path"], "/files/pkg-1.1");
  UpdateStop::Request();
  EXPECT_EQ(cycle.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the stalled transfer went on";
  cycle.wait();
  EXPECT_FALSE(fs::exists(Package(kTestAppKey, "1.1.exe")));
  EXPECT_EQ(Value("Owner", "Version"), "");
}

// A student's records whose downloads stall hold up none of root's: the cycles of each owner run
// beside the others'.
TEST_F(UpdateCycleTest, AUsersStalledDownloadHoldsUpNoCycleOfRoots) {
  const std::string studentKey(40, 'c');
  const std::string student = AppConfigFile::ConfigFilePath(studentKey);
  fs::remove(student);
  for (const auto& [key, value] : std::map<std::string, std::string>{{"AppKey", studentKey},
                                                                     {"VersionBak", "1.0"},
                                                                     {"UpdateType", "AutoUpdate"},
                                                                     {"IsDeltaUpdate", "false"},
                                                                     {RecordOwner::kKey, "1001"}}) {
    ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(student, key, value));
  }
  const std::string big(4 * 1024 * 1024, 's');
  Serve(studentKey, Answer(200, Offer("1.1", "student-1.1", big)), "student-1.1", big, Sending::kStall);
  auto stalled = std::async(std::launch::async, [&] { UpdateCycle::DownloadProgram(student); });
  EXPECT_EQ(cloud_.NextRequest()["path"], "/api/v1/update");
  EXPECT_EQ(cloud_.NextRequest()["path"], "/files/student-1.1");
  Serve(kTestAppKey, Answer(200, Offer("1.1", "pkg-1.1", installer_)), "pkg-1.1", installer_);
  auto roots = std::async(std::launch::async, [&] { UpdateCycle::DownloadProgram(configFile_); });
  EXPECT_EQ(roots.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "root's cycle waited for the student's download";
  UpdateStop::Request();
  roots.wait();
  stalled.wait();
  EXPECT_EQ(FileText(Package(kTestAppKey, "1.1.exe")), installer_);
  fs::remove(student);
}

// A server that sends a byte every half second passes the stall rule: the download still ends
// within its bound, every attempt included, and leaves nothing behind.
TEST_F(UpdateCycleTest, ATricklingDownloadEndsWithinItsBound) {
  corvane::test::UpdateCloud::SetServiceSetting("DownloadSeconds", "2");
  const std::string package(4096, 't');
  Serve(kTestAppKey, Answer(200, Offer("1.1", "pkg-1.1", package)), "pkg-1.1", package, Sending::kTrickle);
  auto cycle = std::async(std::launch::async, [&] { UpdateCycle::DownloadProgram(configFile_); });
  const bool ended = cycle.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  corvane::test::UpdateCloud::SetServiceSetting("DownloadSeconds", "");
  EXPECT_TRUE(ended) << "the trickle kept its download";
  UpdateStop::Request();
  cycle.wait();
  EXPECT_FALSE(fs::exists(Package(kTestAppKey, "1.1.exe")));
  EXPECT_EQ(Value("Owner", "Version"), "");
}

TEST(VersionOrderTest, DottedVersionsCompareByNumberAndNeverThrow) {
  struct Case {
    const char* a;
    const char* b;
    bool older;
  } cases[] = {
      {"1.2.9", "1.2.10", true},   {"1.2.10", "1.2.9", false}, {"1.2", "1.2.0", true},
      {"1.2a", "1.3", false},      {"", "", false},            {"1..2", "1.3", true},
      {"1.2", "1.2", false},       {"99999999999999999999999.1", "99999999999999999999999.2", true},
      {"1.-1", "1.2", false},      {"1.0", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionOrder::IsVersionOlder(c.a, c.b), c.older) << c.a << " < " << c.b;
  }
}

}  // namespace
