#include "platform/delayload/DelayedLibrary.h"

#include <dlfcn.h>

#include "platform/log/Log.h"

namespace platform {

void* DelayedLibrary::Symbol(const char* symbol) {
  std::call_once(opened_, [this] {
    handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      CLOG(FATAL) << "cannot load " << soname_ << ": " << ::dlerror();
    }
    CLOG(INFO) << soname_ << " loaded";
  });
  void* address = ::dlsym(handle_, symbol);
  if (address == nullptr) {
    CLOG(FATAL) << soname_ << " has no " << symbol;
  }
  return address;
}

}  // namespace platform
