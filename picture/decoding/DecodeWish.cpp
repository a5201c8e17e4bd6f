#include "picture/decoding/DecodeWish.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

DecodeWish::DecodeWish() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DecodeWish::~DecodeWish() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

void DecodeWish::GiveUp() {
  if (!wanted_.exchange(false) || descriptor_ < 0) {
    return;
  }
  const uint64_t once = 1;
  [[maybe_unused]] const ssize_t written = ::write(descriptor_, &once, sizeof(once));
}
