#include "core/analytics/UserAnalyticsManager.h"

#include <gtest/gtest.h>

#include <set>

#include "core/notify/Singleton.h"
#include "core/tests/AnalyticsServer.h"
#include "platform/net/Adapters.h"

using corvane::test::AnalyticsRequest;
using corvane::test::AnalyticsServer;

namespace {

// Event names in the order their envelopes arrived; "launch" for a launch envelope.
std::vector<std::string> Arrivals(const std::vector<AnalyticsRequest>& requests) {
  std::vector<std::string> names;
  for (const AnalyticsRequest& request : requests) {
    if (request.envelope.isMember("launch")) {
      names.push_back("launch");
    }
    const Json::Value& body = request.envelope["body"];
    if (body.isObject()) {
      for (const Json::Value& event : body["event"]) {
        names.push_back(event["event_id"].asString());
      }
    }
  }
  return names;
}

std::multiset<std::string> AfterFirst(const std::vector<std::string>& names) {
  return std::multiset<std::string>(names.begin() + (names.empty() ? 0 : 1), names.end());
}

class UserAnalyticsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { corvane::test::UseFakeNetwork("52:54:00:00:00:01"); }
  void TearDown() override {
    manager_.UnInit();  // the manager is process-wide: the next case's Init starts it again
    platform::Adapters::SetSysfsRootForTesting("");
  }

  UserAnalyticsManager& manager_ = *Singleton<UserAnalyticsManager>::Instance();
};

TEST_F(UserAnalyticsManagerTest, EventsSentWhileTheServiceIsSlowToAnswerArriveAfterTheLaunch) {
  AnalyticsServer server(2.0);  // the first answer, the launch's, takes two seconds
  ASSERT_TRUE(server.Started());
  server.Configure();
  manager_.Init();
  manager_.SendConnectMinimum();
  manager_.SendAboutUpdate();
  manager_.SendConnectMinimum();  // the same event twice gives two envelopes

  const auto names = Arrivals(server.WaitForRequests(4));
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "launch");
  EXPECT_EQ(AfterFirst(names), (std::multiset<std::string>{"About_Update", "Connect_Minimum", "Connect_Minimum"}));
  manager_.UnInit();
}

TEST_F(UserAnalyticsManagerTest, TheFirstStartReportsItsChannelTwiceLaterStartsOnce) {
  AnalyticsServer server;
  ASSERT_TRUE(server.Started());
  server.Configure();
  manager_.Init();
  manager_.SendStartupChannel("store", true);
  ASSERT_EQ(server.WaitForRequests(3).size(), 3u);
  manager_.SendStartupChannel("store", false);

  const auto names = Arrivals(server.WaitForRequests(4));
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(std::multiset<std::string>(names.begin() + 1, names.begin() + 3),
            (std::multiset<std::string>{"Startup_Channel_First_store", "Startup_Channel_store"}));
  EXPECT_EQ(names[3], "Startup_Channel_store");
}

TEST_F(UserAnalyticsManagerTest, OperationsSendTheCatalogueNamesAsTheServiceKnowsThem) {
  AnalyticsServer server;
  ASSERT_TRUE(server.Started());
  server.Configure();
  manager_.Init();
  // Names whose spelling the service depends on, odd as it is.
  manager_.SendConnectLaunchHotspotFailedApUnsupported();
  manager_.SendAboutOfficialWebsite();
  manager_.SendConnectModifyComputeName();
  manager_.SendUserGuideThirdWithoutNetworkSwitchToHotspotPage();
  manager_.SendMainPageSwitchNewQRCode();

  const auto names = Arrivals(server.WaitForRequests(6));
  EXPECT_EQ(AfterFirst(names),
            (std::multiset<std::string>{"Connect_Launch_Hotspot_Failed_AP_Unspported", "About_Offical_Website",
                                        "Connect_Modify_Compute_Name",
                                        "User_Guide_Third_Without_Network_Switch_To_Hotspot_Page",
                                        "MainPage_Switch_New_QRCode"}));
}

TEST_F(UserAnalyticsManagerTest, ShutDownWaitsBrieflyForEventsInFlight) {
  // The launch answers late, but well within the shut-down's wait: the event's own request comes
  // after it and must fit in the rest of the wait, on a loaded machine too (with a launch of 1 s,
  // the first load of the HTTP library outlasted the remaining second).
  AnalyticsServer server(0.2);
  ASSERT_TRUE(server.Started());
  server.Configure();
  manager_.Init();
  manager_.SendToolPictureUpload();
  manager_.UnInit();  // the event's thread is still waiting for the slow launch

  const auto names = Arrivals(server.Requests());
  EXPECT_EQ(names, (std::vector<std::string>{"launch", "Tool_Picture_Upload"}));
}

}  // namespace
