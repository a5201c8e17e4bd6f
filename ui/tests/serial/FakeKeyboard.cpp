// Stands in for the on-screen keyboard: runs until it is ended (at most two minutes).
#include <unistd.h>

int main() {
  ::alarm(120);
  for (;;) {
    ::pause();
  }
}
