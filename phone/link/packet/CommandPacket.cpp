#include "phone/link/packet/CommandPacket.h"

#include <cstring>

CommandPacket::CommandPacket(const uint8_t* data, int32_t count) {
  if (data == nullptr || count < 1) {
    return;
  }
  type_ = data[0] == 0 ? kByteCommand : data[0] == 1 ? kJsonCommand : kInvalid;
  length_ = count - 1;
  if (length_ > 0) {
    payload_ = std::make_unique<uint8_t[]>(length_);
    std::memcpy(payload_.get(), data + 1, length_);
  }
}

void CommandPacket::Release() {
  payload_.reset();
  length_ = 0;
}
