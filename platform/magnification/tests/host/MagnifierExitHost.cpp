// A host of the magnification library that leaves without MagUninitialize, as a program may that
// ends in a hurry: it loads the library by absolute path (as the program does), shows the screen
// enlarged twice from (100, 80) and returns from main with the zoom still up. Prints "shown" once
// the zoom is up. Exit codes: 0 once the library's own exit went well, 2 when the library or one
// of its calls could not be loaded, 3 when the zoom could not be shown.
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: magnifier_exit_host <absolute path of libMagnification.so>\n");
    return 2;
  }
  void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", ::dlerror());
    return 2;
  }
  auto initialize = reinterpret_cast<int (*)()>(::dlsym(library, "MagInitialize"));
  auto transform = reinterpret_cast<int (*)(float, int, int)>(::dlsym(library, "MagSetFullscreenTransform"));
  if (initialize == nullptr || transform == nullptr) {
    return 2;
  }
  if (initialize() != 1 || transform(2.0f, 100, 80) != 1) {
    return 3;
  }
  std::printf("shown\n");
  std::fflush(stdout);  // before the exit under test
  return 0;
}
