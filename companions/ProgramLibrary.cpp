#include "companions/ProgramLibrary.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

std::string ProgramLibrary::PathOf(const std::string& fileName) {
  return (std::filesystem::path(platform::KnownFolders::ProgramLibraries()) / fileName).string();
}

ProgramLibrary::ProgramLibrary(const std::string& absolutePath, bool keepCode) : path_(absolutePath) {
  if (!std::filesystem::path(absolutePath).is_absolute()) {
    CLOG(ERROR) << "refusing a library path that is not absolute: " << absolutePath;
    return;
  }
  module_ = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL | (keepCode ? RTLD_NODELETE : 0));
  if (module_ == nullptr) {
    const char* error = ::dlerror();
    CLOG(ERROR) << "cannot load " << absolutePath << ": " << (error != nullptr ? error : "");
  }
}

ProgramLibrary::~ProgramLibrary() {
  if (module_ != nullptr) ::dlclose(module_);
}

void* ProgramLibrary::Find(const char* name) const {
  void* entry = module_ != nullptr ? ::dlsym(module_, name) : nullptr;
  if (entry == nullptr && module_ != nullptr) CLOG(ERROR) << path_ << " lacks " << name;
  return entry;
}
