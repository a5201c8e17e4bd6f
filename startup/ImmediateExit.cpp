#include "startup/ImmediateExit.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>

#include "platform/log/Log.h"

namespace {

std::atomic<bool> g_immediate{false};

}  // namespace

ImmediateExit::ImmediateExit() { g_immediate = true; }

ImmediateExit::~ImmediateExit() { g_immediate = false; }

// Defined in the program, this takes the calls of every library it loads.
extern "C" [[noreturn]] void exit(int status) noexcept {
  if (g_immediate) {
    LOG(ERROR) << "a library ends the program (status " << status << "): it ends at once";
    ::_exit(status);
  }
  using Exit = void (*)(int);
  const auto next = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
  next(status);
  __builtin_unreachable();
}
