#include "core/analytics/UserAnalytics.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/analytics/AnalyticsCache.h"
#include "core/analytics/AnalyticsHeader.h"
#include "core/analytics/AnalyticsIdentity.h"
#include "core/tests/AnalyticsServer.h"
#include "platform/desktop/Desktop.h"
#include "platform/net/Adapters.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

namespace fs = std::filesystem;
using corvane::test::AnalyticsRequest;
using corvane::test::AnalyticsServer;

namespace {

constexpr char kKey[] = "0123456789abcdef";
constexpr char kVersion[] = "3.1.0.0";
constexpr char kMac[] = "52:54:00:ab:cd:0f";
constexpr char kMacText[] = "525400ABCD0F";

class FixedScreen : public platform::desktop::DesktopBackend {
 public:
  platform::desktop::ScreenSize PrimaryScreenSize() override { return {1920, 1080}; }
  platform::desktop::WindowHandle FindTopLevelWindow(const std::string&) override { return 0; }
  platform::desktop::WindowHandle FindChildWindow(platform::desktop::WindowHandle, const std::string&) override {
    return 0;
  }
  bool SetForegroundWindow(platform::desktop::WindowHandle) override { return false; }
  void ClickLeftButton() override {}
};

void SetTimeZone(const char* zone) {
  ::setenv("TZ", zone, 1);
  ::tzset();
}

std::vector<std::string> CacheFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(AnalyticsCache::Folder(), ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The cache lies in the home all cases of the process share.
void EmptyCache() {
  std::error_code ec;
  fs::remove_all(AnalyticsCache::Folder(), ec);
}

size_t CountWithExtension(const std::vector<std::string>& names, const std::string& extension) {
  return std::count_if(names.begin(), names.end(),
                       [&](const std::string& name) { return fs::path(name).extension() == extension; });
}

class UserAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyCache();
    ASSERT_TRUE(server_.Started());
    corvane::test::UseFakeNetwork(kMac);
    platform::desktop::Desktop::SetBackend(std::make_shared<FixedScreen>());
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    SetTimeZone("Asia/Kolkata");
  }
  void TearDown() override {
    platform::Adapters::SetSysfsRootForTesting("");
    platform::desktop::Desktop::SetBackend(nullptr);
  }

  AnalyticsServer server_;
};

TEST_F(UserAnalyticsTest, TheLaunchGoesOutAsOneEnvelopeWithTheDeviceHeader) {
  server_.Configure();
  UserAnalytics::Init(kKey, kVersion, 1);

  const auto requests = server_.WaitForRequests(1);
  ASSERT_EQ(requests.size(), 1u);
  const AnalyticsRequest& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/v1/analyze");
  EXPECT_EQ(request.Header("X-Cirrova-API"), "windows");
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
  EXPECT_EQ(request.HeaderCount("Expect"), 0u);
  EXPECT_NE(request.body.find('\n'), std::string::npos) << "written with line breaks";

  const Json::Value& envelope = request.envelope;
  ASSERT_TRUE(envelope.isObject());
  EXPECT_EQ(envelope.getMemberNames(), (std::vector<std::string>{"body", "header", "launch"}));
  EXPECT_EQ(envelope["body"], Json::Value(""));
  ASSERT_EQ(envelope["launch"].size(), 1u);
  const Json::Value& launch = envelope["launch"][0];
  EXPECT_EQ(launch["session_id"].asString(),
            corvane::test::PythonMd5(std::string(kMacText) + kKey + launch["datetime"].asString()));

  const Json::Value& header = envelope["header"];
  EXPECT_EQ(header["deviceid_md5"].asString(), corvane::test::PythonMd5(std::string(kMacText) + kKey));
  EXPECT_EQ(header["appkey"].asString(), kKey);
  EXPECT_EQ(header["app_version"].asString(), kVersion);
  EXPECT_EQ(header["res"].asString(), "1920*1080");
  EXPECT_EQ(header["os"].asString(), "Linux");
  EXPECT_TRUE(header["osbit"].asString() == "x64" || header["osbit"].asString() == "x32");
  EXPECT_FALSE(header["os_version"].asString().empty());
  EXPECT_LE(header["cpu"].asString().size(), 49u);
  const std::string ram = header["ram_size"].asString();
  ASSERT_GE(ram.size(), 4u);
  EXPECT_EQ(ram.substr(ram.size() - 3, 1), ".");
  EXPECT_EQ(ram.back(), 'G');
  EXPECT_EQ(header["language"].asString(), "en-us");
  EXPECT_EQ(header["timezone"].asString(), "+5");
  EXPECT_EQ(header["graphics"].asString(), "GTX660");
  for (const std::string& name : header.getMemberNames()) {
    EXPECT_TRUE(header[name].isString()) << name;
  }
  EXPECT_EQ(header.size(), 12u);
  EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(UserAnalyticsTest, AnEventEnvelopeCarriesOnlyTheBodyAndItsValueWhenThereIsOne) {
  server_.Configure();
  UserAnalytics::Init(kKey, kVersion, 1);
  UserAnalytics::Accumulate("Connect_Minimum", "");
  UserAnalytics::Accumulate("Setting_Language_German", "de");

  const auto requests = server_.WaitForRequests(3);
  ASSERT_EQ(requests.size(), 3u);
  struct Expected {
    const char* id;
    bool hasValue;
  } expected[] = {{"Connect_Minimum", false}, {"Setting_Language_German", true}};
  for (size_t i = 0; i < 2; ++i) {
    const Json::Value& envelope = requests[i + 1].envelope;
    EXPECT_FALSE(envelope.isMember("launch"));
    ASSERT_EQ(envelope["body"]["event"].size(), 1u);
    const Json::Value& event = envelope["body"]["event"][0];
    EXPECT_EQ(event["event_id"].asString(), expected[i].id);
    EXPECT_EQ(event.isMember("event_value"), expected[i].hasValue);
    EXPECT_EQ(event["session_id"].asString().size(), 32u);
    EXPECT_FALSE(event["datetime"].asString().empty());
    EXPECT_TRUE(envelope["header"].isObject());
  }
  EXPECT_EQ(requests[2].envelope["body"]["event"][0]["event_value"].asString(), "de");
}

TEST_F(UserAnalyticsTest, RefusedEnvelopesWaitInTheCacheAndGoOutAtTheNextStart) {
  server_.Configure();
  const char* refusals[] = {"fail", "member", "notjson"};
  server_.SetMode(refusals[0]);
  UserAnalytics::Init(kKey, kVersion, 1);
  ASSERT_EQ(server_.WaitForRequests(1).size(), 1u);
  for (size_t i = 1; i < 3; ++i) {
    // The poster posts each envelope after its predecessor: the refusal is set before it goes out.
    server_.SetMode(refusals[i]);
    UserAnalytics::Accumulate("About_Update", refusals[i]);
    ASSERT_EQ(server_.WaitForRequests(i + 1).size(), i + 1);
  }
  // The same device and second name all three; each still gets a file of its own.
  EXPECT_TRUE(corvane::test::PollUntil([] { return CountWithExtension(CacheFiles(), ".cirrova") == 3u; }));
  EXPECT_EQ(server_.Requests().size(), 3u);
  EXPECT_EQ(fs::status(AnalyticsCache::Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  std::ofstream(AnalyticsCache::Folder() + "/notes.txt") << "not an envelope";

  server_.SetMode("success");
  UserAnalytics::Init(kKey, kVersion, 1);
  const auto requests = server_.WaitForRequests(7);
  ASSERT_EQ(requests.size(), 7u);
  size_t launches = 0;
  size_t events = 0;
  for (size_t i = 3; i < requests.size(); ++i) {
    launches += requests[i].envelope.isMember("launch") ? 1 : 0;
    events += requests[i].envelope["body"].isObject() ? 1 : 0;
  }
  EXPECT_EQ(launches, 2u);  // the cached one and this start's
  EXPECT_EQ(events, 2u);
  EXPECT_TRUE(requests.back().envelope.isMember("launch")) << "the cache goes before the new launch";
  EXPECT_TRUE(corvane::test::PollUntil([] { return CacheFiles() == std::vector<std::string>{"notes.txt"}; }));
}

TEST_F(UserAnalyticsTest, WithoutAServerTheLaunchIsCachedAndShutDownCachesWhatIsQueued) {
  server_.Configure();
  const std::string unreachable = "http://127.0.0.1:1";
  platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\Corvane",
                                       "AnalyticsURL", unreachable);
  UserAnalytics::Init(kKey, kVersion, 1);
  EXPECT_TRUE(corvane::test::PollUntil([] { return CountWithExtension(CacheFiles(), ".cirrova") == 1u; }));

  // With a threshold of two, one event stays queued until shut-down moves it to the cache.
  UserAnalytics::Init(kKey, kVersion, 2);
  UserAnalytics::UnInit();
  EXPECT_EQ(CountWithExtension(CacheFiles(), ".cirrova"), 2u);
  EXPECT_TRUE(server_.Requests().empty());
}

// An analytics server that takes the connection and never answers (a post then lasts up to its
// time-outs): the callers, among them the update service's request threads, go on at once; what
// piles up meanwhile is bounded and goes to the cache at shut-down.
TEST_F(UserAnalyticsTest, ASilentServerHoldsNoCallerAndTheQueueStaysBounded) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\Corvane",
                                       "AnalyticsURL", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));

  UserAnalytics::Init(kKey, kVersion, 1);
  pollfd waiting{listener, POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 10000), 1) << "the launch was never posted";
  const int post = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(post, 0);
  const size_t extra = 5;
  for (size_t i = 0; i < UserAnalytics::kMaxQueuedRecords + extra; ++i) {
    UserAnalytics::Accumulate("About_Update", "第" + std::to_string(i) + "次");
  }
  // Every call has returned; the launch's post is still open at the server, unanswered.
  char byte = 0;
  const ssize_t peeked = ::recv(post, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  EXPECT_TRUE(peeked > 0 || (peeked < 0 && errno == EAGAIN)) << "the post had ended before the calls returned";

  UserAnalytics::UnInit();
  EXPECT_EQ(CountWithExtension(CacheFiles(), ".cirrova"), UserAnalytics::kMaxQueuedRecords);
  ::close(post);
  ::close(listener);
}

TEST_F(UserAnalyticsTest, WithoutAConfiguredAddressRecordsAreDropped) {
  UserAnalytics::Init(kKey, kVersion, 1);
  UserAnalytics::Accumulate("Connect_Minimum", "");
  UserAnalytics::UnInit();
  EXPECT_TRUE(CacheFiles().empty());
  EXPECT_TRUE(server_.Requests().empty());
}

TEST(UserAnalyticsReplyTest, OnlyAMessageOfSuccessCountsAsDelivered) {
  struct Case {
    const char* reply;
    bool delivered;
  } cases[] = {
      {R"({"message": "success"})", true},
      {R"({"message": "success", "code": 3})", true},
      {R"({"success": "success"})", false},
      {R"({"message": "Success"})", false},
      {R"({"message": true})", false},
      {R"(["success"])", false},
      {"success", false},
      {"", false},
      {R"({"message": "success")", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserAnalytics::ParseReply(c.reply), c.delivered) << c.reply;
  }
}

TEST(AnalyticsHeaderTest, TheTimeZoneIsTheStandardOffsetInWholeHours) {
  struct Case {
    const char* zone;
    const char* text;
  } cases[] = {
      {"Asia/Kolkata", "+5"},      {"America/New_York", "-5"}, {"Asia/Shanghai", "+8"},
      {"UTC", "+0"},               {"America/St_Johns", "-3"}, {"Pacific/Chatham", "+12"},
  };
  for (const Case& c : cases) {
    SetTimeZone(c.zone);
    EXPECT_EQ(AnalyticsHeader::TimeZoneText(), c.text) << c.zone;
  }
}

TEST(AnalyticsIdentityTest, DateTimeHasNoLeadingZeros) {
  SetTimeZone("UTC");
  EXPECT_EQ(AnalyticsIdentity::DateTimeText(1709629623), "2024-3-5 9:7:3");
  EXPECT_EQ(AnalyticsIdentity::DateTimeText(1735689599), "2024-12-31 23:59:59");
}

TEST(AnalyticsIdentityTest, WithoutANetworkConnectionTheIdsAreZeros) {
  corvane::test::UseFakeNetwork("");
  EXPECT_EQ(AnalyticsIdentity::DeviceId(kKey), std::string(32, '0'));
  EXPECT_EQ(AnalyticsIdentity::SessionId(kKey), std::string(32, '0'));
  platform::Adapters::SetSysfsRootForTesting("");
}

class AnalyticsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { EmptyCache(); }
};

TEST_F(AnalyticsCacheTest, TheCacheKeepsTheNewestThousandEnvelopes) {
  ASSERT_TRUE(AnalyticsCache::Save("first", "{}"));
  const std::string folder = AnalyticsCache::Folder();
  const auto old = fs::last_write_time(folder + "/first.cirrova") - std::chrono::hours(1);
  fs::last_write_time(folder + "/first.cirrova", old);
  for (size_t i = 1; i < AnalyticsCache::kMaxFiles; ++i) {
    std::ofstream(folder + "/e" + std::to_string(i) + ".cirrova") << "{}";
  }
  std::ofstream(folder + "/stray.txt") << "kept";

  ASSERT_TRUE(AnalyticsCache::Save("newest", "{}"));
  const auto names = CacheFiles();
  EXPECT_EQ(CountWithExtension(names, ".cirrova"), AnalyticsCache::kMaxFiles);
  EXPECT_EQ(std::count(names.begin(), names.end(), "first.cirrova"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "newest.cirrova"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "stray.txt"), 1);
}

TEST_F(AnalyticsCacheTest, ALinkInTheCacheIsNeitherFollowedNorOverwritten) {
  ASSERT_TRUE(AnalyticsCache::Save("base", "{\"a\": 1}"));
  const std::string folder = AnalyticsCache::Folder();
  const std::string target = corvane::test::TestRoot() + "/outside.json";
  std::ofstream(target) << "{\"secret\": 1}";
  fs::create_symlink(target, folder + "/base-1.cirrova");

  ASSERT_TRUE(AnalyticsCache::Save("base", "{\"b\": 2}"));
  std::string text;
  EXPECT_TRUE(AnalyticsCache::Read(folder + "/base-2.cirrova", text));
  EXPECT_EQ(text, "{\"b\": 2}");
  EXPECT_FALSE(AnalyticsCache::Read(folder + "/base-1.cirrova", text));
  const auto listed = AnalyticsCache::List();
  EXPECT_EQ(listed.size(), 2u);
  std::ifstream outside(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "{\"secret\": 1}");
  struct stat info {};
  ASSERT_EQ(::stat((folder + "/base.cirrova").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
