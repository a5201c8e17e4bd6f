#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace corvane::test {

// The resident memory of this process in bytes (VmRSS), 0 when /proc cannot tell: tests that host a
// server bound what a flood makes it keep.
inline size_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

}  // namespace corvane::test
