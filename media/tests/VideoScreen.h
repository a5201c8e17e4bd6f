#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/CommandOutput.h"

namespace corvane::test {

// The private X screen as a person sees it: screenshots without the pointer, windows by name,
// clicks; every wait bounded.
class VideoScreen {
 public:
  static constexpr char kFfmpeg[] = "/usr/bin/ffmpeg";
  static constexpr char kXdotool[] = "/usr/bin/xdotool";
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1200;

  struct Pixel {
    int r = 0, g = 0, b = 0;
    bool Red() const { return r > 180 && g < 80 && b < 80; }
    bool Black() const { return r < 24 && g < 24 && b < 24; }
    bool White() const { return r > 230 && g > 230 && b > 230; }
    bool ButtonGrey() const { return r > 30 && r < 70 && g > 30 && g < 70 && b > 30 && b < 70; }
  };

  static bool Installed() { return ::access(kFfmpeg, X_OK) == 0 && ::access(kXdotool, X_OK) == 0; }

  // Takes a screenshot; false when ffmpeg failed. `savePng`, when set, keeps it for a person to see.
  bool Grab(const std::string& savePng = "") {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string output;
    const int code = platform::CommandOutput::Run(
        kFfmpeg,
        {"-loglevel", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
         std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i", display, "-frames:v", "1", "-f", "rawvideo",
         "-pix_fmt", "rgb24", "-"},
        static_cast<size_t>(kWidth) * kHeight * 3, 30000, output);
    if (code != 0 || output.size() != static_cast<size_t>(kWidth) * kHeight * 3) {
      return false;
    }
    pixels_.assign(output.begin(), output.end());
    if (!savePng.empty()) {
      std::string ignored;
      platform::CommandOutput::Run(kFfmpeg,
                                   {"-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                                    std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i", display,
                                    "-frames:v", "1", savePng},
                                   0, 30000, ignored);
    }
    return true;
  }

  Pixel At(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
    if (at + 2 >= pixels_.size()) return {};
    return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
  }

  // Grabs until the screen shows what `seen` looks for; its last answer.
  bool WaitUntilSeen(const std::function<bool()>& seen, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    return WaitFor([&] { return Grab() && seen(); }, limit);
  }

  // Windows whose name matches; only mapped ones when `visibleOnly`.
  static std::vector<std::string> Windows(const std::string& name, bool visibleOnly = false) {
    std::vector<std::string> arguments{"search"};
    if (visibleOnly) arguments.push_back("--onlyvisible");
    arguments.push_back("--name");
    arguments.push_back("^" + name + "$");
    std::string output;
    platform::CommandOutput::Run(kXdotool, arguments, 4096, 10000, output);
    std::vector<std::string> ids;
    size_t start = 0;
    while (start < output.size()) {
      const size_t end = output.find('\n', start);
      const std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty()) ids.push_back(line);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return ids;
  }

  static bool Xdotool(const std::vector<std::string>& arguments) {
    std::string output;
    return platform::CommandOutput::Run(kXdotool, arguments, 4096, 10000, output) == 0;
  }

  static bool Click(int x, int y) {
    return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  static bool WaitFor(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  std::vector<uint8_t> pixels_;
};

}  // namespace corvane::test
