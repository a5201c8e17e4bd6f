// An elevation command for tests that behaves as pkexec does: installed setuid root, it takes
// root's rights for good and runs its argument vector unchanged.
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2 || ::setgid(0) != 0 || ::setuid(0) != 0) {
    std::fprintf(stderr, "setuid_elevate: cannot become root\n");
    return 126;
  }
  ::execv(argv[1], argv + 1);
  std::perror("setuid_elevate: exec");
  return 127;
}
