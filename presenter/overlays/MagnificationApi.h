#pragma once

#include <string>

// The full-screen magnification library, loaded once by absolute path and never unloaded. A call
// whose function is missing (or the whole library) reports failure instead. Any thread; the
// magnifier calls it from its worker only. Reached through Singleton<MagnificationApi>::Instance.
class MagnificationApi {
 public:
  // libMagnification.so from the program's library folder (lib/ beside the program's folder).
  MagnificationApi();
  explicit MagnificationApi(const std::string& libraryPath);

  bool Initialize();
  bool Uninitialize();
  bool SetFullscreenTransform(float magnification, int xOffset, int yOffset);

 private:
  int (*initialize_)() = nullptr;
  int (*uninitialize_)() = nullptr;
  int (*setFullscreenTransform_)(float, int, int) = nullptr;
};
