#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "libs/camera/v4l2/V4l2Backend.h"
#include "libs/camera/v4l2/V4l2System.h"

namespace {

// What v4l2-ctl reads back of a control of the node; empty when it cannot run.
std::string ControlByTool(const std::string& node, const std::string& control) {
  // The node name is "video" and digits (checked by the backend's listing), the control a word.
  const std::string command = "v4l2-ctl -d /dev/" + node + " --get-ctrl " + control + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  return read ? std::string(line) : std::string();
}

// The kernel's virtual video driver, a real V4L2 device with real controls.
TEST(VividTest, ListsTheVirtualCameraAndSetsItsBrightness) {
  if (!std::filesystem::exists("/sys/module/vivid")) {
    GTEST_SKIP() << "the vivid module is not loaded (as root: modprobe vivid), so there is no V4L2 device to drive";
  }
  V4l2Backend backend(V4l2System::Real(), "/sys");
  std::string node;
  for (const auto& input : backend.VideoInputs()) {
    if (input.friendlyName.find("vivid") != std::string::npos) {
      node = input.device;
      break;
    }
  }
  ASSERT_FALSE(node.empty()) << "the listing shows the vivid card";
  CameraBackend::PropertyRange range;
  ASSERT_EQ(backend.GetPropertyRange(node, CameraBackend::PropertyPage::Video, 0, range),
            CameraBackend::PropertyResult::Done);
  const int32_t value = range.minimum + (range.maximum - range.minimum) / 3;
  ASSERT_EQ(backend.SetProperty(node, CameraBackend::PropertyPage::Video, 0, value, 2),
            CameraBackend::PropertyResult::Done);
  EXPECT_EQ(ControlByTool(node, "brightness"), "brightness: " + std::to_string(value) + "\n");
  int32_t read = 0;
  int32_t flags = 0;
  ASSERT_EQ(backend.GetProperty(node, CameraBackend::PropertyPage::Video, 0, read, flags),
            CameraBackend::PropertyResult::Done);
  EXPECT_EQ(read, value);
}

}  // namespace
