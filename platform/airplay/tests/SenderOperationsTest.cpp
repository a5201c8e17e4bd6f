#include "platform/airplay/SenderOperations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace airplaylib {
namespace {

// What the program saw, as text lines.
std::vector<std::string> seen;
AirPlayServiceDescriptor descriptor;
airplay_mirror_callbacks mirror;
bool refuse = false;

AirPlayServiceDescriptor* Create(const char* name) {
  seen.push_back(std::string("create ") + name);
  return refuse ? nullptr : &descriptor;
}
void Destroy(AirPlayServiceDescriptor* d) { seen.push_back(d == &descriptor ? "destroy" : "destroy other"); }
int Publish(const char* key, const char* second, const char* name, const AirPlayTxtItem* items, int count, int port) {
  std::string line = std::string("publish ") + key + " " + second + " " + name + " " + std::to_string(port);
  for (int i = 0; i < count; ++i) {
    line += std::string(" ") + items[i].key + "=" + items[i].value;
  }
  seen.push_back(line);
  return 1;
}
int Remove(const char* key) {
  seen.push_back(std::string("remove ") + key);
  return 1;
}
void* Open(airplay_mirror_callbacks*) {
  seen.push_back("mirror open");
  return &mirror;
}
void Data(airplay_mirror_callbacks*, const AirPlayMirrorPacket* p) {
  seen.push_back("mirror data " + std::to_string(p->type) + " " + std::to_string(p->length) + " " +
                 std::to_string(p->value_a));
}
AirPlayMirrorConfig Config(airplay_mirror_callbacks*) { return {0, 0, 60, 0, 1920, 1080, 0, 0.5f}; }

class SenderOperationsTest : public ::testing::Test {
 protected:
  SenderOperationsTest() : operations_(MakeConfig(), {Create, Destroy, Publish, Remove}, 8, 0, 0) {
    seen.clear();
    refuse = false;
    mirror = {};
    mirror.get_config = Config;
    mirror.open = Open;
    mirror.data = Data;
    descriptor = {};
    descriptor.mirror = &mirror;
  }
  static AirPlayServerConfig MakeConfig() {
    AirPlayServerConfig config{};
    const unsigned char id[6] = {0x5C, 0xF6, 0xEE, 0x79, 0x2C, 0xDF};
    std::copy(id, id + 6, config.device_id);
    config.edid[0] = 0x00;
    config.edid[1] = 0xFF;
    config.device_name = "Corvane_ABCDEF";
    config.device_uuid = "uuid";
    return config;
  }
  Json::Value Run(const std::string& op, Json::Value header = Json::Value(), std::vector<uint8_t> payload = {}) {
    header["op"] = op;
    Json::Value reply;
    std::string error;
    EXPECT_TRUE(operations_.Run(header, payload, reply, error)) << op << ": " << error;
    return reply;
  }
  SenderOperations operations_;
};

TEST_F(SenderOperationsTest, HeadersTheLibraryCannotRunAreRefused) {
  struct Case {
    const char* name;
    const char* header;
  };
  const Case cases[] = {{"not an object", "[1,2]"},         {"no op", "{\"name\":\"A\"}"},
                        {"op not a text", "{\"op\":3}"},    {"unknown op", "{\"op\":\"reboot\"}"},
                        {"unknown mirror op", "{\"op\":\"mirror_x\"}"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value header;
    Json::Reader().parse(c.header, header);
    Json::Value reply;
    std::string error;
    EXPECT_FALSE(operations_.Run(header, {}, reply, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(seen.empty());
}

TEST_F(SenderOperationsTest, InfoReportsTheConfigurationAsTheProgramGaveIt) {
  const Json::Value info = Run("info");
  EXPECT_EQ("5CF6EE792CDF", info["id"].asString());
  EXPECT_EQ(512u, info["edid"].asString().size());
  EXPECT_EQ("00FF", info["edid"].asString().substr(0, 4));
  EXPECT_EQ("Corvane_ABCDEF", info["name"].asString());
  EXPECT_EQ(8, info["values"][0].asInt());
  EXPECT_EQ(0, info["values"][1].asInt());
  EXPECT_EQ(0, info["values"][2].asInt());
}

TEST_F(SenderOperationsTest, PublishPassesTheItemsInTheSendersOrder) {
  Json::Value header;
  header["key"] = "__service_airplay__";
  header["second"] = "_airplay._tcp";
  header["name"] = "Corvane_1";
  header["port"] = 7000;
  Json::Value b(Json::arrayValue), a(Json::arrayValue);
  b.append("b");
  b.append("2");
  a.append("a");
  a.append("1");
  header["txt"].append(b);
  header["txt"].append(a);
  EXPECT_TRUE(Run("publish", header)["ok"].asBool());
  header["txt"][0] = "not a pair";
  EXPECT_FALSE(Run("publish", header)["ok"].asBool());
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("publish __service_airplay__ _airplay._tcp Corvane_1 7000 b=2 a=1", seen[0]);
}

TEST_F(SenderOperationsTest, StreamsReachOnlyALiveService) {
  Json::Value byName;
  byName["name"] = "A";
  EXPECT_FALSE(Run("mirror_data", byName, {1, 2, 3})["ok"].asBool());  // before create
  const Json::Value created = Run("create", byName);
  EXPECT_TRUE(created["ok"].asBool());
  EXPECT_EQ(1u, created["handle"].asUInt());
  const Json::Value opened = Run("mirror_open", byName);
  EXPECT_TRUE(opened["ok"].asBool());
  EXPECT_EQ(1920, opened["width"].asInt());
  EXPECT_EQ(60, opened["frame_rate"].asInt());
  byName["a"] = 7;
  Run("mirror_config", byName, {1, 2});
  Run("mirror_data", byName, {1, 2, 3});
  byName["type"] = 2;
  Run("mirror_data", byName, {});
  EXPECT_TRUE(Run("destroy", byName)["ok"].asBool());
  EXPECT_FALSE(Run("mirror_data", byName, {1})["ok"].asBool());  // after destroy
  EXPECT_FALSE(Run("destroy", byName)["ok"].asBool());
  const std::vector<std::string> expected = {"create A", "mirror open", "mirror data 1 2 7", "mirror data 0 3 7",
                                             "mirror data 2 0 7", "destroy"};
  EXPECT_EQ(expected, seen);
}

TEST_F(SenderOperationsTest, ARefusedCreateLeavesNoService) {
  refuse = true;
  Json::Value byName;
  byName["name"] = "B";
  EXPECT_FALSE(Run("create", byName)["ok"].asBool());
  EXPECT_FALSE(Run("mirror_open", byName)["ok"].asBool());
  EXPECT_EQ(std::vector<std::string>{"create B"}, seen);
}

TEST_F(SenderOperationsTest, CallsListWhatTheProgramAsked) {
  operations_.Record("start");
  operations_.Record("close_connection A");
  const Json::Value calls = Run("calls")["calls"];
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("start", calls[0].asString());
  EXPECT_EQ("close_connection A", calls[1].asString());
}

}  // namespace
}  // namespace airplaylib
