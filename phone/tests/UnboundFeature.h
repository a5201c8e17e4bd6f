#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "phone/link/dispatch/PhoneFeature.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "tests/support/LogCapture.h"

// One command to a feature that start-up handed nothing of what the command would drive.
struct UnboundCommand {
  const char* name;
  const char* json;  // else the bytes (the type byte put in front)
  std::vector<uint8_t> bytes;
  const char* logged;  // null: dropped without a line
};

// Each command is dropped: the phone hears nothing, and the log says what was missing where the
// command names it.
inline void ExpectDroppedQuietly(PhoneFeature& feature, RecordingPhone& phone,
                                 const std::vector<UnboundCommand>& commands) {
  for (const UnboundCommand& c : commands) {
    corvane::test::LogCapture log;
    if (c.json != nullptr) {
      feature.OnJsonCommand(MakeJsonCommand(c.json, "10.0.0.2"));
    } else {
      std::vector<uint8_t> packet{0};
      packet.insert(packet.end(), c.bytes.begin(), c.bytes.end());
      feature.OnByteCommand(MakePacket(packet, "10.0.0.2"));
    }
    EXPECT_TRUE(phone.Take().empty()) << c.name;
    if (c.logged != nullptr) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }
  }
}
