#include "presenter/overlays/MagnificationApi.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

namespace {

std::string ProgramLibrary() {
  return (std::filesystem::path(platform::KnownFolders::ProgramLibraries()) / "libMagnification.so").string();
}

}  // namespace

MagnificationApi::MagnificationApi() : MagnificationApi(ProgramLibrary()) {}

MagnificationApi::MagnificationApi(const std::string& libraryPath) {
  if (!std::filesystem::path(libraryPath).is_absolute()) {
    CLOG(ERROR) << "refusing a library path that is not absolute: " << libraryPath;
    return;
  }
  void* module = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = ::dlerror();
    CLOG(WARNING) << "cannot load " << libraryPath << ": " << (error != nullptr ? error : "");
    return;
  }
  initialize_ = reinterpret_cast<int (*)()>(::dlsym(module, "MagInitialize"));
  uninitialize_ = reinterpret_cast<int (*)()>(::dlsym(module, "MagUninitialize"));
  setFullscreenTransform_ = reinterpret_cast<int (*)(float, int, int)>(::dlsym(module, "MagSetFullscreenTransform"));
  CLOG(INFO) << "loaded " << libraryPath << (initialize_ && uninitialize_ && setFullscreenTransform_ ? "" : " (incomplete)");
}

bool MagnificationApi::Initialize() { return initialize_ != nullptr && initialize_() != 0; }

bool MagnificationApi::Uninitialize() { return uninitialize_ != nullptr && uninitialize_() != 0; }

bool MagnificationApi::SetFullscreenTransform(float magnification, int xOffset, int yOffset) {
  return setFullscreenTransform_ != nullptr && setFullscreenTransform_(magnification, xOffset, yOffset) != 0;
}
