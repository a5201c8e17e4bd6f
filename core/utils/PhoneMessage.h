#pragma once

#include <json/json.h>

// The head every message to the phone starts with: {"act": act, "cmd": cmd}; the sender adds its
// own members. Stateless; any thread.
class PhoneMessage {
 public:
  static Json::Value Make(int act, int cmd);
};
