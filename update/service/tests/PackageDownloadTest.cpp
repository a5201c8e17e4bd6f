#include "update/service/packages/PackageDownload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/analytics/UserAnalytics.h"
#include "core/identity/MD5.h"
#include "core/tests/AnalyticsServer.h"
#include "tests/support/Hex.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/cloud/PackageSignature.h"
#include "update/service/tests/ServiceTestData.h"
#include "update/service/tests/SigningKey.h"
#include "update/service/tests/UpdateCloud.h"

namespace fs = std::filesystem;
using corvane::test::UpdateCloud;

using corvane::test::kTestAppKey;

using corvane::test::CountOf;

namespace {

constexpr char kRequest[] = "VU_Package_Download_Request";
constexpr char kSuccess[] = "VU_Package_Download_Success";
constexpr char kFailure[] = "VU_Package_Download_Failure";

std::string Package() {
  std::string bytes;
  for (int i = 0; i < 300000; ++i) {
    bytes += static_cast<char>(i * 7 % 251);
  }
  return bytes;
}

// Every file below the machine root, as paths relative to it.
std::vector<std::string> FilesUnderDownloads() {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(UpdateFolders::DownloadDirectory(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory()) {
      files.push_back(fs::relative(it->path(), UpdateFolders::DownloadDirectory()).string());
    }
  }
  return files;
}

class PackageDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud_.Started());
    ASSERT_TRUE(analytics_.Started());
    analytics_.Configure();
    UserAnalytics::Init("0123456789abcdef0123456789abcdef01234567", "1.0.0.0", 1);
    Json::Value scenario;
    scenario["files"]["安装包.deb"]["status"] = 200;
    scenario["files"]["安装包.deb"]["body_hex"] = corvane::test::Hex(package_);
    cloud_.SetScenario(scenario);
    info_.hasUpdate = true;
    info_.downloadUrl = cloud_.Url() + "/files/%E5%AE%89%E8%A3%85%E5%8C%85.deb";
    info_.fileMd5 = MD5(package_).ToString();
  }
  void TearDown() override { UserAnalytics::UnInit(); }

  // The events reported once the download's outcome came.
  std::vector<std::string> Events(const char* outcome) { return analytics_.WaitForEvents({kRequest, outcome}); }

  UpdateCloud cloud_;
  corvane::test::AnalyticsServer analytics_;
  const std::string package_ = Package();
  UpdateInfo info_;
};

TEST_F(PackageDownloadTest, RightDigestGivesTheNamedExecutableFile) {
  std::string path;
  ASSERT_TRUE(PackageDownload::DownloadFromCirrova(info_, "3.1.0.0.deb", path, kTestAppKey));
  EXPECT_EQ(path, AppConfigFile::AppDownloadFolder(kTestAppKey) + "/3.1.0.0.deb");
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), package_);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  EXPECT_EQ(fs::status(AppConfigFile::AppDownloadFolder(kTestAppKey)).permissions() & fs::perms::all,
            static_cast<fs::perms>(0755));
  EXPECT_EQ(FilesUnderDownloads(), std::vector<std::string>{std::string(kTestAppKey) + "/3.1.0.0.deb"});
  auto ids = Events(kSuccess);
  EXPECT_EQ(CountOf(ids, kSuccess), 1u);

  // The package in place is kept without a transfer.
  cloud_.SetScenario(Json::Value(Json::objectValue));
  ASSERT_TRUE(PackageDownload::DownloadFromCirrova(info_, "3.1.0.0.deb", path, kTestAppKey));
  ids = analytics_.WaitForEvents({kSuccess, kSuccess});
  EXPECT_TRUE(corvane::test::PollUntil([&] { return CountOf(analytics_.EventIds(), kSuccess) == 2; }));
}

// The cloud's packages carry the maker's signature too: with a package key set, a package is
// taken only with it; without one, TLS vouches for the package and the signature is passed on.
TEST_F(PackageDownloadTest, ThePackageKeyDecidesWhetherTheCloudsSignatureIsNeeded) {
  const corvane::test::SigningKey maker(corvane::test::CaseFolder() + "/制造商");
  const corvane::test::SigningKey stranger(corvane::test::CaseFolder() + "/陌生");
  ASSERT_TRUE(maker.Made());
  ASSERT_TRUE(stranger.Made());
  const std::string path = AppConfigFile::AppDownloadFolder(kTestAppKey) + "/3.1.0.0.deb";
  const struct {
    const char* name;
    const corvane::test::SigningKey* cloudSigns;  // null: no signature on the cloud
    bool keySet;
    bool taken;
  } cases[] = {
      {"the maker's signature, the key set", &maker, true, true},
      {"another key's signature, the key set", &stranger, true, false},
      {"no signature, the key set", nullptr, true, false},
      {"the maker's signature, no key set", &maker, false, true},
      {"no signature, no key set", nullptr, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(UpdateFolders::DownloadDirectory());
    UpdateCloud::SetServiceSetting("PackageKeyFile", c.keySet ? maker.PublicKeyFile() : "");
    Json::Value scenario;
    scenario["files"]["安装包.deb"]["status"] = 200;
    scenario["files"]["安装包.deb"]["body_hex"] = corvane::test::Hex(package_);
    if (c.cloudSigns != nullptr) {
      scenario["sign_key"] = c.cloudSigns->PrivateKeyFile();
    }
    cloud_.SetScenario(scenario);
    std::string taken;
    EXPECT_EQ(PackageDownload::DownloadFromCirrova(info_, "3.1.0.0.deb", taken, kTestAppKey), c.taken);
    EXPECT_EQ(fs::exists(path), c.taken);
    EXPECT_EQ(fs::exists(PackageSignature::FileFor(path)), c.taken && c.cloudSigns != nullptr);
    if (c.taken && c.cloudSigns != nullptr) {
      EXPECT_TRUE(PackageSignature::VerifyKept(path, maker.PublicKeyFile()));
    }
  }
}

TEST_F(PackageDownloadTest, WrongDigestLeavesNoFileOfThatName) {
  info_.fileMd5 = std::string(32, '0');
  std::string path;
  EXPECT_FALSE(PackageDownload::DownloadFromCirrova(info_, "3.1.0.0.deb", path, kTestAppKey));
  EXPECT_TRUE(FilesUnderDownloads().empty());
  const auto ids = Events(kFailure);
  EXPECT_EQ(CountOf(ids, kFailure), 1u);
  EXPECT_EQ(CountOf(ids, kSuccess), 0u);
}

TEST_F(PackageDownloadTest, DeadUrlIsTriedTenTimesThenFailsOnce) {
  corvane::test::RefusedPort refused;
  info_.downloadUrl = "https://127.0.0.1:" + std::to_string(refused.Port()) + "/files/x.deb";
  corvane::test::LogCapture log;
  std::string path;
  EXPECT_FALSE(PackageDownload::DownloadFromCirrova(info_, "3.1.0.0.deb", path, kTestAppKey));
  const auto lines = log.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("Begin Download file:") != std::string::npos; }),
            PackageDownload::kAttempts);
  EXPECT_TRUE(FilesUnderDownloads().empty());
  const auto ids = Events(kFailure);
  EXPECT_EQ(CountOf(ids, kFailure), 1u);
}

TEST_F(PackageDownloadTest, ServerErrorIsRetriedAndNeverNamed) {
  info_.downloadUrl = cloud_.Url() + "/files/missing.deb";
  std::string path;
  EXPECT_FALSE(PackageDownload::DownloadFromCirrova(info_, "3.1.0.0.deb", path, kTestAppKey));
  for (int attempt = 0; attempt < PackageDownload::kAttempts; ++attempt) {
    EXPECT_EQ(cloud_.NextRequest()["path"].asString(), "/files/missing.deb") << attempt;
  }
  EXPECT_TRUE(FilesUnderDownloads().empty());
  EXPECT_EQ(CountOf(Events(kFailure), kFailure), 1u);
}

struct RefusedDownload {
  const char* name;
  std::string url;
  std::string fileName;
  std::string appKey;
};

TEST_F(PackageDownloadTest, BadUrlsNamesAndKeysWriteNothing) {
  const RefusedDownload cases[] = {
      {"file url", "file:///etc/passwd", "3.1.0.0.deb", kTestAppKey},
      {"plain http", "http://127.0.0.1:1/x.deb", "3.1.0.0.deb", kTestAppKey},
      {"file name with a folder", "", "../3.1.0.0.deb", kTestAppKey},
      {"file name with a slash", "", "a/b.deb", kTestAppKey},
      {"key upward", "", "3.1.0.0.deb", "../x"},
      {"key with a slash", "", "3.1.0.0.deb", "a/b"},
      {"key of 41 digits", "", "3.1.0.0.deb", std::string(41, '1')},
      {"key in upper case", "", "3.1.0.0.deb", "3C6E0B8A9042F1A7D5E2C8B4F6A1D9E07B3C5F28"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateInfo info = info_;
    if (!c.url.empty()) {
      info.downloadUrl = c.url;
    }
    std::string path;
    EXPECT_FALSE(PackageDownload::DownloadFromCirrova(info, c.fileName, path, c.appKey));
    EXPECT_EQ(path, "");
  }
  EXPECT_TRUE(FilesUnderDownloads().empty());
  EXPECT_FALSE(fs::exists(UpdateFolders::DownloadDirectory() + "/../3.1.0.0.deb"));
  // The next valid call works.
  std::string path;
  EXPECT_TRUE(PackageDownload::DownloadFromCirrova(info_, "3.1.0.0.deb", path, kTestAppKey));
}

}  // namespace
