#pragma once

#include <chrono>

// How long the camera utilities wait for a photo and keep an unattended preview running.
struct CameraTiming {
  std::chrono::milliseconds photoLimit{20000};
  std::chrono::milliseconds previewAutoStop{std::chrono::minutes(40)};
};
