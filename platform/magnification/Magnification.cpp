#include "platform/magnification/Magnification.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/log/Log.h"

namespace {

std::mutex g_lock;
bool g_initialized = false;
float g_magnification = 1.0f;
int g_x = 0;
int g_y = 0;

// Appends one line to the record file, when there is one.
void Record(const std::string& line) {
  const char* path = std::getenv("CORVANE_MAGNIFIER_RECORD");
  if (path == nullptr || *path == '\0') {
    return;
  }
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

}  // namespace

extern "C" {

int MagInitialize() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_initialized = true;
  LOG(INFO) << "MagInitialize";
  Record("MagInitialize");
  return 1;
}

int MagUninitialize() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_initialized = false;
  g_magnification = 1.0f;
  g_x = 0;
  g_y = 0;
  LOG(INFO) << "MagUninitialize";
  Record("MagUninitialize");
  return 1;
}

int MagSetFullscreenTransform(float magnification, int xOffset, int yOffset) {
  std::lock_guard<std::mutex> guard(g_lock);
  char line[128];
  std::snprintf(line, sizeof line, "MagSetFullscreenTransform %.1f %d %d", magnification, xOffset, yOffset);
  if (!g_initialized || !std::isfinite(magnification) || magnification < 1.0f) {
    LOG(WARNING) << line << " failed";
    Record(std::string(line) + " failed");
    return 0;
  }
  g_magnification = magnification;
  g_x = xOffset;
  g_y = yOffset;
  LOG(INFO) << line;
  Record(line);
  return 1;
}
}
