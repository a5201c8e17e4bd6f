#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "phone/features/input/InputProtocolHandler.h"
#include "phone/hotspot/service/ServiceCommand.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/tests/TestPackets.h"
#include "tests/support/LogCapture.h"
#include "platform/input/Input.h"
#include "platform/input/RecordingInput.h"
#include "tests/support/ServiceSocketPeer.h"

namespace {

using platform::input::Input;
using platform::input::KeyEvent;
using platform::input::kKeyEventKeyUp;
using platform::input::kKeyEventUnicode;
using platform::input::RecordingInput;

using Events = std::vector<KeyEvent>;

KeyEvent Down(uint16_t vk) { return {vk, 0, 0}; }
KeyEvent Up(uint16_t vk) { return {vk, 0, kKeyEventKeyUp}; }
KeyEvent UnicodeDown(uint16_t unit) { return {0, unit, kKeyEventUnicode}; }
KeyEvent UnicodeUp(uint16_t unit) { return {0, unit, kKeyEventUnicode | kKeyEventKeyUp}; }

const Events kPaste = {Down(0x11), Down(86), Up(86), Up(0x11)};

// A stand-in for the elevated service at a socket file of its own.
class ServicePeer {
 public:
  const std::string& path() const { return peer_.Path(); }

  std::vector<uint8_t> Receive(int timeoutMs = 5000) { return peer_.Receive(timeoutMs); }

  // Receives one JSON command and answers it to its sender.
  Json::Value AnswerOne(const std::string& answer) {
    const std::vector<uint8_t> datagram = peer_.AnswerOne(answer);
    if (datagram.empty() || datagram[0] != 1) {
      return Json::Value();
    }
    return ZLJsonPacket::Parse(datagram.data() + 1, static_cast<int32_t>(datagram.size() - 1));
  }

 private:
  corvane::test::ServiceSocketPeer peer_{corvane::test::TestRoot() + "/run/input-service.sock"};
};

class InputProtocolHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::SetBackend(recorder_); }
  void TearDown() override { Input::SetBackend(nullptr); }

  void Json(InputProtocolHandler& handler, const std::string& text) {
    const CommandPacket packet = MakeJsonPacket(text, "127.0.0.1");
    const ZLJsonPacket json(ZLJsonPacket::Parse(packet.Payload(), packet.Length()), packet);
    EXPECT_EQ(handler.ProcessJsonPacket(json), 0);
  }

  void Bytes(InputProtocolHandler& handler, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), 0);
    EXPECT_EQ(handler.ProcessBytePacket(MakePacket(bytes, "127.0.0.1")), 0);
  }

  std::shared_ptr<RecordingInput> recorder_ = std::make_shared<RecordingInput>();
  ServicePeer service_;
  InputProtocolHandler handler_{service_.path()};
};

TEST_F(InputProtocolHandlerTest, SmallLettersAndDigitsAreKeysEverythingElseIsPasted) {
  const struct {
    std::string text;
    Events events;
    std::string clipboard;  // empty: untouched
  } cases[] = {
      {"a", {Down('A'), Up('A')}, ""},
      {"z", {Down('Z'), Up('Z')}, ""},
      {"7", {Down('7'), Up('7')}, ""},
      {"A", kPaste, "A"},
      {"ab", kPaste, "ab"},
      {" ", kPaste, " "},
      {"中", kPaste, "中"},
      {"é😀 x", kPaste, "é😀 x"},
      {"", {}, ""},
      {"\xff", kPaste, "\xEF\xBF\xBD"},  // a byte that is not UTF-8 arrives as the replacement character
  };
  for (const auto& c : cases) {
    recorder_ = std::make_shared<RecordingInput>();
    Input::SetBackend(recorder_);
    Json::Value command;
    command["act"] = 2;
    command["cmd"] = 1;
    command["string"] = c.text;
    Json(handler_, Json::writeString(Json::StreamWriterBuilder(), command));
    EXPECT_EQ(recorder_->Events(), c.events) << c.text;
    EXPECT_EQ(recorder_->Clipboard(), c.clipboard) << c.text;
    EXPECT_EQ(recorder_->ClipboardWrites(), c.clipboard.empty() ? 0 : 1) << c.text;
  }
}

TEST_F(InputProtocolHandlerTest, AClipboardThatCannotBeTakenDropsTheText) {
  recorder_->RefuseClipboard(true);
  Json(handler_, R"({"act":2,"cmd":1,"string":"hello"})");
  EXPECT_TRUE(recorder_->Events().empty());
}

TEST_F(InputProtocolHandlerTest, UnicodeTypingSendsEachUtf16UnitDownAndUp) {
  Json(handler_, R"({"act":2,"cmd":3,"string":"a😀"})");
  EXPECT_EQ(recorder_->Events(), (Events{UnicodeDown('a'), UnicodeUp('a'), UnicodeDown(0xD83D), UnicodeUp(0xD83D),
                                         UnicodeDown(0xDE00), UnicodeUp(0xDE00)}));
}

TEST_F(InputProtocolHandlerTest, UnicodeTypingStopsAtTheFirstFailure) {
  recorder_->FailAfter(3);
  EXPECT_FALSE(TypeUnicodeText(L"abc"));
  EXPECT_EQ(recorder_->Events(), (Events{UnicodeDown('a'), UnicodeUp('a'), UnicodeDown('b')}));
}

TEST_F(InputProtocolHandlerTest, EditingKeysAndIgnoredCommands) {
  const struct {
    std::string json;
    Events events;
  } cases[] = {
      {R"({"act":2,"cmd":4})", {Down(8), Up(8)}},
      {R"({"act":2,"cmd":5})", {Down(13), Up(13)}},
      {R"({"act":2,"cmd":7})", {}},
      {R"({"act":3,"cmd":4})", {}},
      {R"({"act":2,"cmd":1,"string":7})", {}},
  };
  for (const auto& c : cases) {
    recorder_ = std::make_shared<RecordingInput>();
    Input::SetBackend(recorder_);
    Json(handler_, c.json);
    EXPECT_EQ(recorder_->Events(), c.events) << c.json;
  }
}

TEST_F(InputProtocolHandlerTest, MouseAndKeyBytesGoToTheServiceUnchanged) {
  const std::vector<std::vector<uint8_t>> forwarded = {
      {0xB1, 0x41}, {0xB2, 0x41}, {0x92, 0xFF, 0xF6, 0x00, 0x0A}, {0xA1, 0x80, 0x00, 0x80, 0x00}, {0x9F}, {0xBF}};
  for (const auto& bytes : forwarded) {
    Bytes(handler_, bytes);
    std::vector<uint8_t> expected{0x00};
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(service_.Receive(), expected);
  }
  // The magnifier's move and bytes outside the input range are not the service's.
  for (const auto& bytes : std::vector<std::vector<uint8_t>>{{0xA0, 0xFF, 0xF6, 0x00, 0x0A}, {0xA0}, {0x8F}, {0xC0}}) {
    Bytes(handler_, bytes);
  }
  EXPECT_TRUE(service_.Receive(300).empty());
}

TEST_F(InputProtocolHandlerTest, WindowCommandsGoToTheServiceWithAReplyPortAndReturnOnItsAnswer) {
  for (const char* json : {R"({"act":2,"cmd":2,"key":"switch_window"})", R"({"act":2,"cmd":6})"}) {
    Json::Value received;
    std::thread service([&] { received = service_.AnswerOne(R"({"code":0})"); });
    const auto start = std::chrono::steady_clock::now();
    Json(handler_, json);
    service.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << json;
    const Json::Value sent = ZLJsonPacket::Parse(reinterpret_cast<const uint8_t*>(json), std::strlen(json));
    for (const std::string& name : sent.getMemberNames()) {
      EXPECT_EQ(received[name], sent[name]) << json << " " << name;
    }
    EXPECT_TRUE(received["rport"].isInt()) << json;
  }
}

TEST_F(InputProtocolHandlerTest, ServiceCommandReadsTheAnswerOrReportsItsAbsence) {
  using namespace std::string_literals;
  const struct {
    bool answered;
    std::string answer;
    bool result;
    Json::Value code;  // the reply's "code" afterwards; it held 42 before
  } cases[] = {
      {true, R"({"code":1})", true, 1},
      {true, "{\"code\":-1}\0trailing"s, true, -1},  // the text ends at the first zero byte
      {true, "not json", false, 42},
      {false, "", false, 42},
  };
  for (const auto& c : cases) {
    Json::Value reply;
    reply["code"] = 42;
    std::thread service([&] {
      if (c.answered) {
        service_.AnswerOne(c.answer);
      } else {
        service_.Receive();
      }
    });
    Json::Value request;
    request["act"] = -4;
    EXPECT_EQ(SendServiceJsonCommand(request, reply, service_.path(), std::chrono::milliseconds(1500)), c.result)
        << c.answer;
    service.join();
    EXPECT_EQ(reply["code"], c.code) << c.answer;
  }
}

// Byte 0xA0 moves the magnified view by its two signed deltas; without a magnifier it is dropped
// with a line. Either way it types nothing and goes nowhere else (not to the service).
TEST_F(InputProtocolHandlerTest, TheMagnifiersMoveReachesTheMagnifierOrIsDroppedWithALine) {
  for (const bool given : {true, false}) {
    std::vector<std::pair<int, int>> moves;
    InputProtocolHandler handler(service_.path());
    if (given) {
      handler.UseMagnifier([&moves](int dx, int dy) { moves.emplace_back(dx, dy); });
    }
    corvane::test::LogCapture log;
    Bytes(handler, {0xA0, 0xFF, 0xF6, 0x00, 0x0A});
    using Moves = std::vector<std::pair<int, int>>;
    EXPECT_EQ(moves, (given ? Moves{{-10, 10}} : Moves{}));
    EXPECT_EQ(log.Contains("no magnifier was given"), !given);
    EXPECT_TRUE(recorder_->Events().empty());
    EXPECT_TRUE(service_.Receive(0).empty()) << "the move went to the service";
  }
}

}  // namespace
