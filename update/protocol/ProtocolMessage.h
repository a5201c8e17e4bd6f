#pragma once

#include <string>

namespace google::protobuf {
class MessageLite;
}

// Reads and writes the update protocol's messages. Required fields may be missing on either side:
// a message goes on with what was read, as every peer of the protocol expects. Any thread.
class ProtocolMessage {
 public:
  // Fills `message` with what `payload` holds. False (with a log line) when the payload does not
  // parse to its end or lacks required fields; the fields read before stay.
  static bool Parse(const std::string& payload, google::protobuf::MessageLite& message);
  // The message's wire form, also when required fields are unset.
  static std::string Serialize(const google::protobuf::MessageLite& message);
};
