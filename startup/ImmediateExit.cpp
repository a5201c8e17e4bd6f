#include "startup/ImmediateExit.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>

#include "platform/desktop/X11Errors.h"
#include "platform/log/Log.h"

namespace {

std::atomic<bool> g_immediate{false};
std::atomic<void (*)()> g_lastStep{nullptr};

}  // namespace

ImmediateExit::ImmediateExit(void (*lastStep)()) {
  g_lastStep = lastStep;
  platform::desktop::X11Errors::SetLastStep(lastStep);
  g_immediate = true;
}

ImmediateExit::~ImmediateExit() {
  g_immediate = false;
  platform::desktop::X11Errors::SetLastStep(nullptr);
  g_lastStep = nullptr;
}

// Defined in the program, this takes the calls of every library it loads.
extern "C" [[noreturn]] void exit(int status) noexcept {
  if (g_immediate) {
    LOG(ERROR) << "a library ends the program (status " << status << "): it ends at once";
    if (void (*lastStep)() = g_lastStep.load()) {
      lastStep();
    }
    ::_exit(status);
  }
  using Exit = void (*)(int);
  const auto next = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
  next(status);
  __builtin_unreachable();
}
