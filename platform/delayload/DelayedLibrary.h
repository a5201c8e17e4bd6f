#pragma once

#include <mutex>

namespace platform {

// A system library that the program loads at its first call rather than at its start, as a
// delay-loaded DLL is: the heavy codec and window libraries stay out of the start-up and out of
// memory until a feature uses them. Each of its functions the program calls has a forwarder of the
// same name (DelayedCall.h). Any thread may call; the library is opened once, by the first caller.
// A library that cannot be opened or lacks a function ends the program with a log line, as a
// missing shared library does at the start.
class DelayedLibrary {
 public:
  explicit DelayedLibrary(const char* soname) : soname_(soname) {}
  DelayedLibrary(const DelayedLibrary&) = delete;
  DelayedLibrary& operator=(const DelayedLibrary&) = delete;

  // The address of `symbol` in the library, opening it on the first call.
  void* Symbol(const char* symbol);

 private:
  const char* soname_;
  std::once_flag opened_;
  void* handle_ = nullptr;
};

}  // namespace platform
