#include "update/protocol/ProtocolMessage.h"

#include <google/protobuf/message_lite.h>

#include "platform/log/Log.h"

bool ProtocolMessage::Parse(const std::string& payload, google::protobuf::MessageLite& message) {
  if (!message.ParsePartialFromString(payload)) {
    CLOG(WARNING) << message.GetTypeName() << " does not parse (" << payload.size()
                 << " bytes), going on with what was read";
    return false;
  }
  if (!message.IsInitialized()) {
    // Messages of the lite runtime cannot name the fields they miss.
    CLOG(WARNING) << message.GetTypeName() << " lacks required fields";
    return false;
  }
  return true;
}

std::string ProtocolMessage::Serialize(const google::protobuf::MessageLite& message) {
  std::string payload;
  message.SerializePartialToString(&payload);
  return payload;
}
