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

struct Library {
  std::mutex lock;
  std::unique_ptr<ScreenZoom> zoom;  // null while not initialised
};

// Never destroyed: a host may end while another of its threads is still in a call (Qt ends the
// program from its GUI thread when the X server goes away), and a zoom still up goes with the
// process.
Library& State() {
  static Library* const library = new Library;
  return *library;
}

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
  Library& library = State();
  std::lock_guard<std::mutex> guard(library.lock);
  if (!library.zoom) {
    library.zoom = OpenZoom();
  }
  if (!library.zoom) {
    Record("MagInitialize failed");
    return 0;
  }
  LOG(INFO) << "MagInitialize";
  Record("MagInitialize");
  return 1;
}

int MagUninitialize() {
  Library& library = State();
  std::lock_guard<std::mutex> guard(library.lock);
  library.zoom.reset();
  LOG(INFO) << "MagUninitialize";
  Record("MagUninitialize");
  return 1;
}

int MagSetFullscreenTransform(float magnification, int xOffset, int yOffset) {
  Library& library = State();
  std::lock_guard<std::mutex> guard(library.lock);
  char line[128];
  std::snprintf(line, sizeof line, "MagSetFullscreenTransform %.1f %d %d", magnification, xOffset, yOffset);
  bool shown = library.zoom && std::isfinite(magnification) && magnification >= 1.0f &&
               magnification <= kLargestFactor;
  if (shown && magnification == 1.0f) {
    library.zoom->Hide();
  } else if (shown) {
    shown = library.zoom->Show(magnification, xOffset, yOffset);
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
