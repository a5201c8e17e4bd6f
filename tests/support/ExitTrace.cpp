// Preloaded into the main program by the end-to-end tests. A program that ends itself mid-test with
// a failure status (a library's exit(1) on a broken display connection, say) leaves no log line and
// no crash report; this writes the stack of such an exit() call to the file CORVANE_EXIT_TRACE names.
// Built without the sanitizers: preloaded after their runtime, before the program's own libraries.

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

char g_tracePath[4096];

void Write(int fd, const char* text) {
  const ssize_t written = ::write(fd, text, ::strlen(text));
  (void)written;
}

// The variables are read once: the program's children (helpers, an office) start without the preload.
__attribute__((constructor)) void TakeTracePath() {
  const char* path = ::getenv("CORVANE_EXIT_TRACE");
  if (path != nullptr && ::strlen(path) < sizeof g_tracePath) {
    ::strcpy(g_tracePath, path);
  }
  ::unsetenv("LD_PRELOAD");
  ::unsetenv("CORVANE_EXIT_TRACE");
}

}  // namespace

extern "C" [[noreturn]] void exit(int status) noexcept {
  if (status != 0 && g_tracePath[0] != '\0') {
    const int fd = ::open(g_tracePath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      char line[64];
      const int length = ::snprintf(line, sizeof line, "exit(%d) called from:\n", status);
      if (length > 0) {
        const ssize_t written = ::write(fd, line, static_cast<size_t>(length));
        (void)written;
      }
      void* frames[64];
      ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), fd);
      Write(fd, "\n");
      ::close(fd);
    }
  }
  using Exit = void (*)(int);
  const auto next = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
  next(status);
  __builtin_unreachable();
}
