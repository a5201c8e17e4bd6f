// libFuzzer target: a datagram of the command port decoded and run, as the command thread runs it.
#include <glog/logging.h>

#include <cstdint>
#include <string>

#include "service/CommandContext.h"
#include "service/ServiceCommandPacket.h"

namespace {

// Every reply port is ours; replies and stops are only counted.
class FuzzContext : public CommandContext {
 public:
  void StopService() override { ++stops_; }
  bool IsTrustedReplyPort(uint16_t port) override { return port != 0; }
  bool SendReplyCommand(const std::string& text, uint16_t port) override { return !text.empty(); }

 private:
  int stops_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines are still built (and so fuzzed), only not written.
  FLAGS_minloglevel = google::GLOG_FATAL;
  FLAGS_logtostderr = true;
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
