#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "companions/tests/WhiteboardPeer.h"
#include "companions/whiteboard/VNController.h"
#include "companions/whiteboard/VNRemoteProtocolHandler.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "tests/support/RefusedPort.h"

using corvane::test::RefusedPort;

namespace {

Json::Value RemoteJson(const char* text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

Json::Value BodyOf(const std::optional<WhiteboardPeer::Frame>& frame) {
  Json::Value value;
  if (frame) {
    Json::Reader().parse(frame->text, value);
  }
  return value;
}

// The remote commands against a whiteboard peer, with a phone that writes down what it is sent.
class VNRemoteProtocolHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VNController::Timing timing;
    timing.period = std::chrono::milliseconds(60000);
    timing.answerWaitMs = 2000;
    vn_ = std::make_unique<VNController>(peer_.Port(), timing);
    ASSERT_TRUE(vn_->Start(1));
    handler_.UseWhiteboard(*vn_);
    handler_.UsePhone(phone_);
    VNController::Outward outward;
    outward.remoteState = [this](int state) { handler_.OnUnaskedRemoteState(state); };
    vn_->UseOutward(outward);
  }

  std::future<void> Command(const std::string& json) {
    return std::async(std::launch::async, [this, json] {
      const CommandPacket raw = MakeJsonPacket(json, "10.0.0.2");
      handler_.ProcessCommand(ZLJsonPacket(ZLJsonPacket::Parse(raw.Payload(), raw.Length()), raw));
    });
  }

  // An observed link knowing protocol `protocol` and whiteboard version `whiteboard` (JSON objects).
  void Observe(const char* protocol, const char* whiteboard) {
    vn_->StartObserving();
    ASSERT_TRUE(peer_.Accept());
    ASSERT_TRUE(peer_.NextFrameWithId(21));
    ASSERT_TRUE(peer_.Send(3, std::string(R"({"Version":)") + protocol + "}"));
    ASSERT_TRUE(peer_.NextFrameWithId(51));
    ASSERT_TRUE(peer_.Send(52, std::string(R"({"FileId":"f","Version":)") + whiteboard + "}"));
    for (int i = 0; i < 1000 && vn_->GetWhiteboardVersion().IsNull(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::vector<RecordingPhone::Sent> PhoneGot() { return phone_.Take(); }

  WhiteboardPeer peer_;
  RecordingPhone phone_;
  VNRemoteProtocolHandler handler_;
  std::unique_ptr<VNController> vn_;
};

TEST_F(VNRemoteProtocolHandlerTest, ModeFourAsksForTheMaximum) {
  auto done = Command(R"({"act":15,"cmd":3,"mode":4})");
  ASSERT_TRUE(peer_.Accept());
  const auto mode = peer_.NextFrame();
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->id, 321);
  EXPECT_EQ(BodyOf(mode), RemoteJson(R"({"Mode":4})"));
  ASSERT_TRUE(peer_.NextFrameWithId(391));
  ASSERT_TRUE(peer_.Send(392, R"({"Max":30})"));
  done.get();
  const auto sent = PhoneGot();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json, RemoteJson(R"({"act":15,"cmd":201,"max":30})"));
}

TEST_F(VNRemoteProtocolHandlerTest, ListsReachThePhoneInOrder) {
  auto solutions = Command(R"({"act":15,"cmd":8,"mode":2})");
  ASSERT_TRUE(peer_.Accept());
  EXPECT_EQ(BodyOf(peer_.NextFrameWithId(331)), RemoteJson(R"({"Mode":2,"Index":1})"));
  ASSERT_TRUE(peer_.Send(332, R"({"Solutions":[{"Id":"3","Answer":"甲"},{"Id":"1","Answer":"B"}]})"));
  solutions.get();
  auto sent = PhoneGot();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json, RemoteJson(R"({"act":15,"cmd":108,"index":1,
      "params":[{"id":3,"answer":"甲"},{"id":1,"answer":"B"}]})"));

  auto students = Command(R"({"act":15,"cmd":2})");
  ASSERT_TRUE(peer_.NextFrameWithId(311));
  ASSERT_TRUE(peer_.Send(312, R"({"Students":[{"Id":"7","Name":"王小明"},{"Id":"2","Name":"李雷"}]})"));
  students.get();
  sent = PhoneGot();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json, RemoteJson(R"({"act":15,"cmd":102,
      "params":[{"id":7,"name":"王小明"},{"id":2,"name":"李雷"}]})"));
}

TEST_F(VNRemoteProtocolHandlerTest, CommandsSendTheirRequests) {
  struct Case {
    const char* command;
    int request;
    const char* body;
  } cases[] = {
      {R"({"act":15,"cmd":4,"mode":1})", 322, R"({"Mode":1})"},
      {R"({"act":15,"cmd":5,"mode":1})", 323, R"({"Mode":1,"Param":1})"},
      {R"({"act":15,"cmd":5,"mode":4,"count":3,"params":9})", 323, R"({"Mode":4,"Param":9})"},
      {R"({"act":15,"cmd":6,"mode":"x"})", 324, R"({"Mode":0})"},
      {R"({"act":15,"cmd":7,"mode":2})", 341, R"({"Mode":2,"SubMode":0,"Index":1})"},
      {R"({"act":15,"cmd":7,"mode":5})", 334, R"({"Mode":5})"},
      {R"({"act":15,"cmd":9,"mode":1,"index":2,"params":"答案"})", 333, R"({"Mode":1,"Index":2,"Answer":"答案"})"},
      {R"({"act":15,"cmd":10,"mode":1,"params":3})", 341, R"({"Mode":1,"SubMode":3,"Index":0})"},
      {R"({"act":15,"cmd":11,"mode":1,"params":8})", 343, R"({"Mode":1,"Id":8})"},
      {R"({"act":15,"cmd":21,"mode":1})", 342, R"({"Mode":1,"SubMode":0})"},
  };
  bool accepted = false;
  for (const Case& c : cases) {
    auto done = Command(c.command);
    if (!accepted) {
      ASSERT_TRUE(accepted = peer_.Accept());
    }
    const auto frame = peer_.NextFrame();
    ASSERT_TRUE(frame) << c.command;
    EXPECT_EQ(frame->id, c.request) << c.command;
    EXPECT_EQ(BodyOf(frame), RemoteJson(c.body)) << c.command;
    done.get();
  }
  EXPECT_TRUE(PhoneGot().empty());
}

TEST_F(VNRemoteProtocolHandlerTest, CommandsWithoutActionDoNothing) {
  const char* commands[] = {R"({"act":15,"cmd":7,"mode":3})", R"({"act":15,"cmd":21,"mode":3})",
                            R"({"act":15,"cmd":12})", R"({"act":15,"cmd":20})", R"({"act":15,"cmd":22})",
                            R"({"act":15})"};
  for (const char* command : commands) {
    Command(command).get();
  }
  auto marker = Command(R"({"act":15,"cmd":4,"mode":1})");
  ASSERT_TRUE(peer_.Accept());
  EXPECT_EQ(peer_.NextFrame()->id, 322) << "nothing was sent before";
  marker.get();
  EXPECT_TRUE(PhoneGot().empty());
}

TEST_F(VNRemoteProtocolHandlerTest, RemoteStateFromTheVersions) {
  Observe(R"({"_Major":3,"_Minor":1,"_Build":0,"_Revision":0})",
          R"({"_Major":5,"_Minor":0,"_Build":14,"_Revision":26245})");
  Command(R"({"act":15,"cmd":1})").get();
  auto sent = PhoneGot();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json, RemoteJson(R"({"act":15,"cmd":101,"state":5,"version":0})"));

  ASSERT_TRUE(peer_.Send(52, R"({"FileId":"f","Version":{"_Major":5,"_Minor":1,"_Build":8,"_Revision":55821}})"));
  for (int i = 0; i < 1000 && vn_->GetWhiteboardVersion() != AppVersion(5, 1, 8, 55821); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto state = Command(R"({"act":15,"cmd":1})");
  ASSERT_TRUE(peer_.NextFrameWithId(57));
  ASSERT_TRUE(peer_.Send(58, R"({"State":1})"));
  ASSERT_TRUE(peer_.NextFrameWithId(301));
  ASSERT_TRUE(peer_.Send(302, R"({"State":0,"Version":1})"));
  state.get();
  sent = PhoneGot();
  ASSERT_EQ(sent.size(), 1u) << "the asked answer 58 is not told as well";
  EXPECT_EQ(sent[0].json, RemoteJson(R"({"act":15,"cmd":101,"state":2,"version":0})"));

  ASSERT_TRUE(peer_.Send(58, R"({"State":2})"));
  sent.clear();
  for (int i = 0; i < 1000 && sent.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sent = PhoneGot();
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].how, "async");
  EXPECT_EQ(sent[0].json, RemoteJson(R"({"act":15,"cmd":101,"state":4,"version":0})"));
}

TEST(VNRemoteProtocolHandlerAloneTest, NoWhiteboardProgramMeansState1) {
  RefusedPort refused;
  ASSERT_NE(refused.Port(), 0);
  VNController vn(refused.Port(), VNController::Timing());
  vn.Start(1);
  RecordingPhone phone;
  VNRemoteProtocolHandler handler;
  handler.UseWhiteboard(vn);
  handler.UsePhone(phone);
  const CommandPacket raw = MakeJsonPacket(R"({"act":15,"cmd":3,"mode":1})", "10.0.0.2");
  handler.ProcessCommand(ZLJsonPacket(ZLJsonPacket::Parse(raw.Payload(), raw.Length()), raw));
  const auto sent = phone.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json, RemoteJson(R"({"act":15,"cmd":101,"state":1,"version":0})"));
  vn.Stop();
}

}  // namespace
