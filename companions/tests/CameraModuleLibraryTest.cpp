#include <gtest/gtest.h>

#include <string>

#include "companions/boardcamera/CameraModuleLibrary.h"

namespace {

const std::string kLibFolder = std::string(CORVANE_BINARY_DIR) + "/lib/";

TEST(CameraModuleLibraryTest, BindsTheCameraLibraryBesideTheProgram) {
  CameraModuleLibrary library;
  ASSERT_TRUE(library.IsLoaded());
  EXPECT_NE(nullptr, library.GetVersion);
  EXPECT_NE(nullptr, library.DeviceIOCtrl);
  EXPECT_GT(library.GetVersion(), 0);
  library.Unload();
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(nullptr, library.GetDeviceList);
}

TEST(CameraModuleLibraryTest, BindsNothingUnlessEveryNameIsThere) {
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"one name missing", kLibFolder + "libcorvane_incomplete_camera.so"},
      {"no such library", kLibFolder + "libRQTCam_Missing.so"},
      {"relative path", "lib/libRQTCam_Tavix.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraModuleLibrary library(c.path);
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(nullptr, library.GetVersion);
    EXPECT_EQ(nullptr, library.CameraPropSet);
    EXPECT_EQ(nullptr, library.DeviceIOCtrl);
  }
}

}  // namespace
