// libFuzzer target: a datagram of the command socket decoded and run, as the command thread runs it.
#include <glog/logging.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"

#include "service/CommandContext.h"
#include "service/ServiceCommandPacket.h"

namespace {

// Replies and stops are only counted.
class FuzzContext : public CommandContext {
 public:
  void StopService() override { ++stops_; }
  bool SendReplyCommand(const std::string& text, const std::string&) override { return !text.empty(); }

 private:
  int stops_ = 0;
};

// Input commands are decoded and then dropped: none reaches a desktop.
class DiscardInput : public platform::input::InputBackend {
 public:
  void KeybdEvent(uint8_t, uint32_t) override {}
  void MouseEvent(uint32_t, int32_t, int32_t, int32_t) override {}
  unsigned SendInput(const std::vector<platform::input::KeyEvent>& events) override {
    return static_cast<unsigned>(events.size());
  }
  bool SetClipboardText(const std::string&) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines are still built (and so fuzzed), only not written.
  FLAGS_minloglevel = google::GLOG_FATAL;
  FLAGS_logtostderr = true;
  platform::input::Input::SetBackend(std::make_shared<DiscardInput>());
  // Window commands find no display, so they switch and show nothing on the developer's desktop.
  ::unsetenv("DISPLAY");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzContext context;
  const auto packet = ServiceCommandPacket::FromDatagram(data, size);
  if (packet->Kind() == ServiceCommandPacket::kByteCommand) {
    packet->ProcessBytePacket(context);
  } else if (packet->Kind() == ServiceCommandPacket::kJsonCommand) {
    packet->ProcessJsonPacket(context);
  }
  return 0;
}
