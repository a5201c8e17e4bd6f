// libFuzzer target: a frame from the whiteboard program (four bytes of id, then the text) as the
// link decodes it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "companions/whiteboard/VNServerProtocolHandler.h"
#include "core/identity/MachineCode.h"

// The machine code needs the hardware; the decoding only appends it to one file id.
std::string MachineCode::GetMachineCode() { return "0123456789ABCDEF0123456789ABCDEF"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) {
    return 0;
  }
  std::uint32_t id = 0;
  std::memcpy(&id, data, 4);
  const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
  // Every id the link reads, whatever the id field says, and the id itself.
  static const int kAnswers[] = {3, 20, 43, 46, 50, 52, 54, 56, 58, 68, 75, 81, 83, 302, 312, 332, 392};
  VNServerProtocolHandler::HandleProtocol(static_cast<int>(id), text);
  VNServerProtocolHandler::HandleProtocol(kAnswers[id % (sizeof kAnswers / sizeof kAnswers[0])], text);
  VNServerProtocolHandler::StrToNumber(text);
  return 0;
}
