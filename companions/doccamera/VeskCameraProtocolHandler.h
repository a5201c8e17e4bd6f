#pragma once

#include <any>
#include <cstddef>
#include <string>
#include <vector>

#include "core/utils/ParsedVersion.h"

class VeskCameraController;

// The messages of the document-camera link: the handshake (1, answered by 2), the version query
// (11, answered by 12) and the picture hand-over (50, answered by 51). Answers run on the link's
// I/O thread; RequestInsertPictures runs on its caller's thread and waits there for answer 51.
class VeskCameraProtocolHandler {
 public:
  explicit VeskCameraProtocolHandler(VeskCameraController* controller) : controller_(controller) {}

  // The handshake object for a program of `version`: the product name and its four numbers.
  static std::string BuildHandshake(const ParsedVersion& version);
  static std::string BuildHandshake();
  void SendHandshake();

  void HandleProtocol(int id, const std::string& data);
  // Hands the pictures over and waits up to `waitMs` for the program's verdict.
  bool RequestInsertPictures(const std::vector<std::string>& paths, long waitMs);
  bool SendFilePaths(const std::vector<std::string>& paths);
  // Hands `value` to the callers waiting for answer `id`; how many there were.
  std::size_t CompleteWaiters(int id, const std::any& value);

 private:
  VeskCameraController* const controller_;
};
