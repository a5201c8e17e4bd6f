#include <gtest/gtest.h>

#include <fstream>

#include "core/analytics/UserAnalytics.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/TestRoot.h"
#include "update/service/cloud/CloudUrls.h"
#include "update/service/cloud/EnvManager.h"
#include "update/service/cloud/VeskUpdate.h"
#include "update/service/common/VeskUpdateSettings.h"
#include "update/service/tests/ServiceTestData.h"
#include "update/service/tests/UpdateCloud.h"

using corvane::test::CaseFolder;
using corvane::test::UpdateCloud;

using corvane::test::kTestAppKey;

namespace {

constexpr char kFullAnswer[] =
    R"({"hasUpdate":true,"delta":true,"isForceInstall":false,"name":"课件助手","originVersionCode":"3.0.0.0",)"
    R"("targetVersionCode":"3.1.0.0","downloadUrl":"https://cdn.example.com:8443/p/3.1.0.0.deb",)"
    R"("fileMd5":"0123456789abcdef0123456789abcdef"})";

Json::Value Reply(int status, const std::string& body) {
  Json::Value answer;
  answer["status"] = status;
  answer["body"] = body;
  return answer;
}

class CloudQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud_.Started());
    sysfs_.Add("eth0", "pci0000:00/0000:00:03.0/net/eth0", "52:54:00:12:34:56");
    sysfs_.Use();
  }
  void SetAnswer(const Json::Value& answer) {
    Json::Value scenario;
    scenario["update"][kTestAppKey] = answer;
    cloud_.SetScenario(scenario);
  }
  bool Query(UpdateInfo& info) {
    EnvManager env(CaseFolder());
    return VeskUpdate::GetUpdateInfoFromUrl(CloudUrls::CloudUpdateUrl("3.0.0.0", kTestAppKey, env), info);
  }

  UpdateCloud cloud_;
  corvane::test::FakeSysfs sysfs_;
};

TEST_F(CloudQueriesTest, QueryIsEscapedAndCarriesTheTestFileMac) {
  std::ofstream(CaseFolder() + "/VeskUpdate.test") << "AA:BB:CC:DD:EE:FF";
  EnvManager env(CaseFolder());
  const std::string url = CloudUrls::CloudUpdateUrl("3.0 &x=1", kTestAppKey, env);
  EXPECT_EQ(url, cloud_.Url() + "/api/v1/update?appKey=" + kTestAppKey +
                     "&versionCode=3.0%20%26x%3D1&platform=windows_app&deviceMac=AA%3ABB%3ACC%3ADD%3AEE%3AFF");
  SetAnswer(Reply(200, R"({"hasUpdate":false})"));
  UpdateInfo info;
  info.hasUpdate = true;
  ASSERT_TRUE(VeskUpdate::GetUpdateInfoFromUrl(url, info));
  EXPECT_FALSE(info.hasUpdate);
  const Json::Value request = cloud_.NextRequest();
  EXPECT_EQ(request["path"].asString(), "/api/v1/update");
  EXPECT_EQ(request["query"].asString(), std::string("appKey=") + kTestAppKey +
                                             "&versionCode=3.0%20%26x%3D1&platform=windows_app&deviceMac=AA%3ABB%3ACC%3ADD%3AEE%3AFF");
}

TEST_F(CloudQueriesTest, AllEightFieldsAreReadAndTheUrlKeepsItsColon) {
  SetAnswer(Reply(200, kFullAnswer));
  UpdateInfo info;
  ASSERT_TRUE(Query(info));
  EXPECT_TRUE(info.hasUpdate);
  EXPECT_TRUE(info.delta);
  EXPECT_FALSE(info.isForceInstall);
  EXPECT_EQ(info.name, "课件助手");
  EXPECT_EQ(info.originVersionCode, "3.0.0.0");
  EXPECT_EQ(info.targetVersionCode, "3.1.0.0");
  EXPECT_EQ(info.downloadUrl, "https://cdn.example.com:8443/p/3.1.0.0.deb");
  EXPECT_EQ(info.fileMd5, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(cloud_.NextRequest()["query"].asString().find("deviceMac=52%3A54%3A00%3A12%3A34%3A56") != std::string::npos,
            true);
}

struct AnswerCase {
  const char* name;
  int status;
  std::string body;
  bool answered;   // the query succeeds
  bool hasUpdate;  // and finds an update
};

TEST_F(CloudQueriesTest, AnswersAreReadAsTheCloudMeansThem) {
  const std::string withoutName = R"({"hasUpdate":true,"delta":false,"isForceInstall":false,"originVersionCode":"3.0",)"
                                  R"("targetVersionCode":"3.1","downloadUrl":"https://x/y","fileMd5":"00"})";
  const AnswerCase cases[] = {
      {"no update", 200, R"({"hasUpdate":false})", true, false},
      {"space after the colon", 200, R"({"hasUpdate": true})", true, false},
      {"first hasUpdate wins", 200, std::string(R"({"hasUpdate":false,)") + (kFullAnswer + 1), true, false},
      {"update", 200, kFullAnswer, true, true},
      {"update without a name", 200, withoutName, false, false},
      {"server error", 500, kFullAnswer, false, false},
      {"html page", 200, "<html><body>maintenance</body></html>", false, false},
      {"not found", 404, R"({"hasUpdate":false})", false, false},
      {"70 KiB answer", 200, R"({"hasUpdate":false,"pad":")" + std::string(70 * 1024, 'x') + "\"}", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetAnswer(Reply(c.status, c.body));
    UpdateInfo info;
    EXPECT_EQ(Query(info), c.answered);
    EXPECT_EQ(info.hasUpdate, c.hasUpdate);
  }
}

// The plain server answers with an update: only the refused redirect keeps it out.
TEST_F(CloudQueriesTest, RedirectToPlainHttpFailsRedirectWithinHttpsIsFollowed) {
  const struct {
    const char* name;
    std::string location;
    bool answered;
  } cases[] = {{"to plain http", cloud_.PlainUrl() + "/files/answer", false},
               {"within https", cloud_.Url() + "/files/answer", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value scenario;
    scenario["update"][kTestAppKey] = Reply(302, "");
    scenario["update"][kTestAppKey]["location"] = c.location;
    scenario["files"]["answer"] = Reply(200, kFullAnswer);
    cloud_.SetScenario(scenario);
    UpdateInfo info;
    EXPECT_EQ(Query(info), c.answered);
    EXPECT_EQ(info.hasUpdate, c.answered);
  }
}

TEST_F(CloudQueriesTest, OnlyHttpsUrlsAreAsked) {
  std::string text;
  for (const std::string url : {"file:///etc/passwd", "http://127.0.0.1:1/x", "ftp://127.0.0.1/x", ""}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(VeskUpdate::PullData(url, text));
    UpdateInfo info;
    EXPECT_FALSE(VeskUpdate::GetUpdateInfoFromUrl(url, info));
  }
  EXPECT_EQ(text, "");
}

TEST_F(CloudQueriesTest, CloudUrlMissingOrPlainMakesEveryQueryFail) {
  for (const char* setting : {"", "http://127.0.0.1:1", "https://"}) {
    SCOPED_TRACE(setting);
    UpdateCloud::SetServiceSetting("CloudURL", setting);
    EXPECT_EQ(CloudUrls::CloudUpdateUrl("1.0", kTestAppKey), "");
    UpdateInfo info;
    EXPECT_FALSE(Query(info));
    std::string document;
    EXPECT_FALSE(VeskUpdate::QueryCirrovaOnlineConfig(document));
  }
}

TEST_F(CloudQueriesTest, RefusedConnectionFails) {
  corvane::test::RefusedPort refused;
  UpdateCloud::SetServiceSetting("CloudURL", "https://127.0.0.1:" + std::to_string(refused.Port()));
  UpdateInfo info;
  EXPECT_FALSE(Query(info));
}

TEST(CloudCertificateTest, AnotherCasCertificateFails) {
  UpdateCloud cloud(true);
  ASSERT_TRUE(cloud.Started());
  Json::Value scenario;
  scenario["update"][kTestAppKey] = Reply(200, kFullAnswer);
  cloud.SetScenario(scenario);
  UpdateInfo info;
  EnvManager env(CaseFolder());
  EXPECT_FALSE(VeskUpdate::GetUpdateInfoFromUrl(CloudUrls::CloudUpdateUrl("1.0", kTestAppKey, env), info));
  EXPECT_FALSE(info.hasUpdate);
}

TEST_F(CloudQueriesTest, OnlineConfigDocumentFillsTheRestoreList) {
  Json::Value scenario;
  scenario["onlineconfig"] = Reply(200, R"({"ret":0,"value":")" + cloud_.Url() + R"(/files/restore.json"})");
  scenario["files"]["restore.json"] = Reply(200, R"({"restoreSoftware":[{"processName":"还原卡.exe"}]})");
  cloud_.SetScenario(scenario);
  EnvManager env(CaseFolder());
  ASSERT_TRUE(env.QueryRestoreSoftwareList());
  EXPECT_EQ(env.RestoreSoftwareList().back(), "还原卡.exe");
  const Json::Value request = cloud_.NextRequest();
  EXPECT_EQ(request["path"].asString(), "/api/v1/onlineconfig");
  EXPECT_EQ(request["query"].asString(),
            "appkey=" + VeskUpdateSettings::ServiceAppKey() + "&config_key=VU_Restore_Software_List");

  // A failed answer adds nothing, and the next query still works.
  scenario["onlineconfig"] = Reply(200, R"({"ret":1,"value":"x"})");
  cloud_.SetScenario(scenario);
  EXPECT_FALSE(env.QueryRestoreSoftwareList());
  EXPECT_EQ(env.RestoreSoftwareList().size(), 7u);
}

}  // namespace
