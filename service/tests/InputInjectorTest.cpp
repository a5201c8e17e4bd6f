#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/RecordingInput.h"
#include "service/ServiceCommandPacket.h"
#include "service/input/InputInjector.h"

namespace {

using platform::input::Input;
using platform::input::KeyEvent;
using platform::input::MouseInput;
using platform::input::RecordingInput;
namespace input = platform::input;

constexpr uint32_t kMove = input::kMouseEventMove;
constexpr uint32_t kAbsolute = input::kMouseEventAbsolute | input::kMouseEventMove;
constexpr uint32_t kClick = input::kMouseEventLeftDown | input::kMouseEventLeftUp;

class InputInjectorTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::SetBackend(recording_); }
  void TearDown() override { Input::SetBackend(nullptr); }

  // A byte command as the main program forwards it: kind byte 0, then the bytes given.
  void Run(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> datagram{0};
    datagram.insert(datagram.end(), bytes.begin(), bytes.end());
    const auto packet = ServiceCommandPacket::FromDatagram(datagram.data(), datagram.size());
    EXPECT_TRUE(injector_.HandleByteCommand(*packet));
  }

  std::shared_ptr<RecordingInput> recording_ = std::make_shared<RecordingInput>();
  InputInjector injector_;
};

TEST_F(InputInjectorTest, MouseCommandsBecomeTheirEvents) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<MouseInput> expected;
  } cases[] = {
      {"absolute corner", {0xA2, 0xFF, 0xFF, 0xFF, 0xFF}, {{kAbsolute, 65535, 65535, 0}}},
      {"absolute middle", {0xA2, 0x80, 0x00, 0x80, 0x00}, {{kAbsolute, 32768, 32768, 0}}},
      {"relative one left", {0x92, 0xFF, 0xFF, 0x00, 0x00}, {{kMove, -1, 0, 0}}},
      {"relative signed both", {0x92, 0x80, 0x00, 0x7F, 0xFF}, {{kMove, -32768, 32767, 0}}},
      {"lone 0x92 moves by nothing", {0x92}, {{kMove, 0, 0, 0}}},
      {"left down", {0x91, 0x00, 0x01, 0x00, 0x02}, {{kMove | input::kMouseEventLeftDown, 1, 2, 0}}},
      {"left up", {0xA3, 0x00, 0x01, 0x00, 0x02}, {{kAbsolute | input::kMouseEventLeftUp, 1, 2, 0}}},
      {"click", {0xA4, 0x10, 0x00, 0x20, 0x00}, {{kAbsolute | kClick, 4096, 8192, 0}}},
      {"right down", {0xA5}, {{kAbsolute | input::kMouseEventRightDown, 0, 0, 0}}},
      {"right up", {0x96}, {{kMove | input::kMouseEventRightUp, 0, 0, 0}}},
      {"double click", {0xA7, 0x00, 0x05, 0x00, 0x06}, {{kAbsolute | kClick, 5, 6, 0}, {kAbsolute | kClick, 5, 6, 0}}},
      {"wheel towards the user", {0xA8, 0x00, 0x00, 0xFF, 0x88}, {{input::kMouseEventWheel, 0, 0, -120}}},
      {"relative wheel", {0x98, 0x00, 0x05, 0x00, 0x78}, {{input::kMouseEventWheel, 0, 5, 120}}},
      {"largest wheel", {0xA8, 0x00, 0x00, 0x7F, 0xFF}, {{input::kMouseEventWheel, 0, 0, 32767}}},
      {"0x90 does nothing", {0x90, 0x00, 0x05, 0x00, 0x06}, {}},
      {"0xA0 does nothing", {0xA0, 0x00, 0x05, 0x00, 0x06}, {}},
      {"0xA9 does nothing", {0xA9, 0x00, 0x05}, {}},
      {"0xAF does nothing", {0xAF, 0x00, 0x05}, {}},
      {"0x9F does nothing", {0x9F, 0x00, 0x05}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording_ = std::make_shared<RecordingInput>();
    Input::SetBackend(recording_);
    Run(c.bytes);
    EXPECT_EQ(recording_->MouseEvents(), c.expected);
    EXPECT_TRUE(recording_->Events().empty());
  }
}

TEST_F(InputInjectorTest, KeyCommandsPressAndReleaseKnownKeysOnly) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<KeyEvent> expected;
  } cases[] = {
      {"A down", {0xB1, 0x41}, {{0x41, 0, 0}}},
      {"A up", {0xB2, 0x41}, {{0x41, 0, input::kKeyEventKeyUp}}},
      {"shift down", {0xB1, 0x10}, {{0x10, 0, 0}}},
      {"F24 down", {0xB1, 0x87}, {{0x87, 0, 0}}},
      {"volume up", {0xB1, 0xAF}, {{0xAF, 0, 0}}},
      {"key 0 is dropped", {0xB1, 0x00}, {}},
      {"lone 0xB1 is key 0", {0xB1}, {}},
      {"unknown key is dropped", {0xB1, 0xFF}, {}},
      {"0xB0 does nothing", {0xB0, 0x41}, {}},
      {"0xB3 does nothing", {0xB3, 0x41}, {}},
      {"0xBF does nothing", {0xBF, 0x41}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording_ = std::make_shared<RecordingInput>();
    Input::SetBackend(recording_);
    Run(c.bytes);
    EXPECT_EQ(recording_->Events(), c.expected);
    EXPECT_TRUE(recording_->MouseEvents().empty());
  }
}

TEST_F(InputInjectorTest, ReleaseHeldLetsGoOfWhatThePhoneLeftDownOnce) {
  Run({0xB1, 0x10});  // Shift, never released
  Run({0xB1, 0x41});
  Run({0xB2, 0x41});
  Run({0xB1, 0x11});
  Run({0xB2, 0x11});
  Run({0xA1, 0x00, 0x00, 0x00, 0x00});  // left button, never released
  Run({0xA5});
  Run({0xA6});
  const std::size_t keysBefore = recording_->Events().size();
  const std::size_t mouseBefore = recording_->MouseEvents().size();

  injector_.ReleaseHeld();
  const std::vector<KeyEvent> keys = recording_->Events();
  const std::vector<MouseInput> mouse = recording_->MouseEvents();
  ASSERT_EQ(keys.size(), keysBefore + 1);
  EXPECT_EQ(keys.back(), (KeyEvent{0x10, 0, input::kKeyEventKeyUp}));
  ASSERT_EQ(mouse.size(), mouseBefore + 1);
  EXPECT_EQ(mouse.back(), (MouseInput{input::kMouseEventLeftUp, 0, 0, 0}));

  injector_.ReleaseHeld();
  EXPECT_EQ(recording_->Events().size(), keys.size()) << "nothing is released twice";
  EXPECT_EQ(recording_->MouseEvents().size(), mouse.size());
}

}  // namespace
