#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace corvane::test {

// While it exists, this process has no descriptor left: the soft limit is lowered to `limit` and
// every free number below it is taken, as a flood of connections would take them. Everything is
// given back when it ends. With `leaveFree`, that many numbers stay free, so that a step which
// takes them runs out in its midst.
class DescriptorExhaustion {
 public:
  explicit DescriptorExhaustion(rlim_t limit = 256, std::size_t leaveFree = 0) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = std::min(saved_.rlim_cur, limit);
    ::setrlimit(RLIMIT_NOFILE, &low);
    const int seed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    for (int fd = seed; fd >= 0; fd = ::fcntl(seed, F_DUPFD_CLOEXEC, 0)) {
      taken_.push_back(fd);
    }
    for (; leaveFree > 0 && !taken_.empty(); --leaveFree) {
      ::close(taken_.back());
      taken_.pop_back();
    }
  }
  ~DescriptorExhaustion() {
    for (const int fd : taken_) {
      ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorExhaustion(const DescriptorExhaustion&) = delete;
  DescriptorExhaustion& operator=(const DescriptorExhaustion&) = delete;

 private:
  rlimit saved_{};
  std::vector<int> taken_;
};

}  // namespace corvane::test
