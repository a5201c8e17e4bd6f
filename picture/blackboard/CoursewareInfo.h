#pragma once

#include <cstdint>
#include <string>
#include <utility>

// What the whiteboard program hands over for a cloud-drive upload of its courseware: the
// courseware's id, the slide's id and the cloud token, and the number of the token request it
// answers (the whiteboard link's token request; 0 for none). The token is a secret: never logged.
struct CoursewareInfo {
  CoursewareInfo() = default;
  CoursewareInfo(std::string remoteIdIn, std::string slideIdIn, std::string tokenIn)
      : remoteId(std::move(remoteIdIn)), slideId(std::move(slideIdIn)), token(std::move(tokenIn)) {}

  std::string remoteId;
  std::string slideId;
  std::string token;
  std::uint64_t request = 0;
};
