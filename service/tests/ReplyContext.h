#pragma once

#include <string>
#include <vector>

#include "service/CommandContext.h"

namespace corvane::test {

// A command context that keeps the replies the service sends.
class ReplyContext : public CommandContext {
 public:
  void StopService() override {}
  bool SendReplyCommand(const std::string& text, const std::string&) override {
    replies.push_back(text);
    return true;
  }
  std::vector<std::string> replies;
};

// The service's reply carrying `code`, as the service writes it.
inline std::string Reply(int code) { return "{\n   \"code\" : " + std::to_string(code) + "\n}\n"; }

}  // namespace corvane::test
