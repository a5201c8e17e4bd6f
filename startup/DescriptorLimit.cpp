#include "startup/DescriptorLimit.h"

#include <sys/resource.h>

#include <cerrno>

#include "platform/log/Log.h"

bool DescriptorLimit::RaiseToHard() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    CLOG(WARNING) << "cannot read the descriptor limit, errno " << errno;
    return false;
  }
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    CLOG(WARNING) << "cannot raise the descriptor limit from " << before << ", errno " << errno;
    return false;
  }
  CLOG(INFO) << "descriptor limit " << before << " raised to " << limit.rlim_cur;
  return true;
}
