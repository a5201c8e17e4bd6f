#include "platform/magnification/Magnification.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/log/Log.h"
#include "platform/magnification/ShellZoom.h"
#include "platform/magnification/ZoomWindow.h"

namespace {

// The largest factor the full-screen transform takes.
constexpr float kLargestFactor = 4096.0f;

std::mutex g_lock;
bool g_initialized = false;
std::unique_ptr<ScreenZoom> g_zoom;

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

// The shell's magnifier, else our zoom window; null, with one log line, when neither can be had.
std::unique_ptr<ScreenZoom> OpenZoom() {
  if (auto shell = ShellZoom::Open()) {
    LOG(INFO) << "MagInitialize: enlarging through the desktop shell's magnifier";
    return shell;
  }
  std::string whyNot;
  if (auto window = ZoomWindow::Open(whyNot)) {
    LOG(INFO) << "MagInitialize: enlarging with the zoom window";
    return window;
  }
  LOG(WARNING) << "MagInitialize failed: no desktop magnifier on the session bus, and no zoom window: " << whyNot;
  return nullptr;
}

}  // namespace

extern "C" {

int MagInitialize() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_initialized) {
    g_zoom = OpenZoom();
    g_initialized = g_zoom != nullptr;
  }
  if (!g_initialized) {
    Record("MagInitialize failed");
    return 0;
  }
  LOG(INFO) << "MagInitialize";
  Record("MagInitialize");
  return 1;
}

int MagUninitialize() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_zoom.reset();
  g_initialized = false;
  LOG(INFO) << "MagUninitialize";
  Record("MagUninitialize");
  return 1;
}

int MagSetFullscreenTransform(float magnification, int xOffset, int yOffset) {
  std::lock_guard<std::mutex> guard(g_lock);
  char line[128];
  std::snprintf(line, sizeof line, "MagSetFullscreenTransform %.1f %d %d", magnification, xOffset, yOffset);
  bool shown = g_initialized && std::isfinite(magnification) && magnification >= 1.0f &&
               magnification <= kLargestFactor;
  if (shown && magnification == 1.0f) {
    g_zoom->Hide();
  } else if (shown) {
    shown = g_zoom->Show(magnification, xOffset, yOffset);
  }
  if (!shown) {
    LOG(WARNING) << line << " failed";
    Record(std::string(line) + " failed");
    return 0;
  }
  LOG(INFO) << line;
  Record(line);
  return 1;
}
}
