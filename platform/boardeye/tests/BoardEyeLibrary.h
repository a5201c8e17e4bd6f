#pragma once

#include <dlfcn.h>

#include <string>

#include "platform/boardeye/BoardEye.h"

// One board-eye library loaded from the build's lib folder, as the program loads it.
class BoardEyeLibrary {
 public:
  explicit BoardEyeLibrary(const std::string& name)
      : module_(::dlopen((std::string(CORVANE_BINARY_DIR) + "/lib/" + name).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~BoardEyeLibrary() {
    if (module_ != nullptr) ::dlclose(module_);
  }
  BoardEyeLibrary(const BoardEyeLibrary&) = delete;
  BoardEyeLibrary& operator=(const BoardEyeLibrary&) = delete;

  bool Loaded() const { return module_ != nullptr; }

  template <typename Fn>
  Fn Find(const char* symbol) const {
    return reinterpret_cast<Fn>(::dlsym(module_, symbol));
  }

 private:
  void* module_;
};
